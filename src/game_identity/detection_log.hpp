#pragma once
// The game-detection log: every detection, attach and map note about a game process goes to
// standard error and, as one JSON line, to game-detection.log, but only when it is new for that
// process. Users attach this file when they report a build the editor cannot read.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/clock.hpp"

namespace velquor::game_identity {

inline constexpr std::string_view kEditorVersion = "0.5.0";
inline constexpr std::size_t kDetectionReportLimit = 0x8000;     // bytes kept of one report
inline constexpr std::uint64_t kDetectionLogRotateSize = 0x80000;  // 512 KiB
inline constexpr std::size_t kDetectionCacheSize = 64;           // processes remembered

// What the log touches outside itself; tests bring a folder, a clock and a sink of their own.
struct DetectionLogEnv {
  // The user's local application-data folder; the log lives in <it>/ostrival/logs.
  std::function<std::optional<std::filesystem::path>()> local_data_folder;
  WallClock wall_clock;
  std::function<void(std::string_view)> write_stderr;
  // The platform field of each line.
  std::string platform;
};

// The real folder, system clock, standard error and platform name.
DetectionLogEnv system_detection_log_env();

// One log with its own report cache; all calls are serialised by one lock, file work included.
class DetectionLog {
 public:
  explicit DetectionLog(DetectionLogEnv env) : env_(std::move(env)) {}

  // Prints and saves the report unless it equals the last one written for this pid. Failures are
  // warned about on standard error and otherwise swallowed.
  void write(std::uint32_t pid, std::string_view report);

 private:
  // Files the report under pid; false when it equals the one last written for that pid.
  bool remember(std::uint32_t pid, const std::string& text);
  void forget(std::uint32_t pid);

  std::mutex mutex_;
  std::deque<std::pair<std::uint32_t, std::string>> cache_;  // oldest first
  DetectionLogEnv env_;
};

// The process-wide log on the real folder, used by detection and attach.
DetectionLog& process_detection_log();
void write_detection_log(std::uint32_t pid, std::string_view report);

// Cuts a report longer than the limit at a character boundary and says so in a last line.
std::string truncate_detection_report(std::string_view report);

// One log line: the JSON object with its five keys and the closing line feed.
std::string detection_log_line(std::string_view platform, std::uint32_t pid,
                               std::string_view report, std::uint64_t timestamp);

// Appends `text` as a JSON string, quotes included. Bytes that are not UTF-8 become U+FFFD so
// the log stays UTF-8.
void append_json_string(std::string& out, std::string_view text);

}  // namespace velquor::game_identity
