/*
 * Prints detection reports to standard error and appends them as JSON lines to a log file that is
 * rotated by size. DetectionLog::write shortens the report, compares it with the text remembered
 * for that process, prints it, builds the line and hands it to save_line, which does the file work
 * under a lock file. The cache and the calls into the environment are guarded by the mutex that
 * write holds throughout. The report is remembered before it is saved, so both failure paths have
 * to forget it again.
 */
#include "game_identity/detection_log.hpp"

#include <cstdio>

#include <fmt/format.h>

#include "core/platform/user_folders.hpp"
#include "core/result.hpp"
#include "game_identity/platform/files.hpp"

namespace velquor::game_identity {

namespace {

constexpr std::string_view kLockedText = "game detection log is locked by another editor process";

// Continuation bytes have the bit form 10xxxxxx: 0xA9 & 0xC0 is 0x80 and passes, while the letter
// 0x41 gives 0x40 and does not.
bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence starting at i, or 0 when the bytes there are not one.
std::size_t utf8_sequence_length(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  std::size_t len = 0;
  unsigned char lo = 0x80;  // bounds of the second byte, which rule out overlongs and surrogates
  unsigned char hi = 0xBF;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms; they reach the final
  // else, as do stray continuation bytes and 0xF5 to 0xFF.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;
    // 0xF4 followed by 0x90 or more would encode a value above U+10FFFF, the end of Unicode.
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused here, before the reads of s[i + 1] and
  // beyond.
  if (s.size() - i < len) return 0;
  const auto b1 = static_cast<unsigned char>(s[i + 1]);
  if (b1 < lo || b1 > hi) return 0;
  for (std::size_t k = 2; k < len; ++k) {
    if (!is_continuation(static_cast<unsigned char>(s[i + k]))) return 0;
  }
  return len;
}

std::uint64_t whole_seconds(std::int64_t millis) {
  // 1999 ms gives 1; a time before the epoch gives 0 instead of wrapping to a huge unsigned value.
  return millis < 0 ? 0 : static_cast<std::uint64_t>(millis / 1000);
}

// Appends the line to the log in dir under the lock file, rotating first when it would grow the
// log past its limit. The error is the text the warning shows.
Result<void> save_line(const std::filesystem::path& dir, const std::string& line) {
  namespace f = velquor::game_identity::files;
  if (auto made = f::create_folders(dir); !made) return fail(made.error().text);

  // Declared before the log file, so the log closes first and the lock is released last.
  auto lock = f::open_lock_file(dir / "game-detection.lock");
  if (!lock) return fail(lock.error().text);
  // The lock covers the size check, the rotation and the append, so two editors cannot both decide
  // to rotate and move a fresh log over the old one. It is tried once, without waiting.
  if (auto locked = f::try_lock_exclusive(*lock); !locked) {
    if (locked.error().kind == f::ErrorKind::LockHeld) return fail(std::string(kLockedText));
    return fail(locked.error().text);
  }

  const auto log_path = dir / "game-detection.log";
  std::uint64_t size = 0;
  // A log that does not exist yet leaves size at 0, which also skips rotation; other errors end
  // the save.
  if (auto got = f::file_size(log_path)) {
    size = *got;
  } else if (got.error().kind != f::ErrorKind::NotFound) {
    return fail(got.error().text);
  }
  // An empty log is never rotated, however long the line.
  if (size != 0 && size + line.size() > kDetectionLogRotateSize) {
    const auto old_path = dir / "game-detection.log.1";
    // A single old log is kept, so the previous one goes first. On the first rotation there is
    // none, hence NotFound is accepted.
    if (auto removed = f::remove_file(old_path);
        !removed && removed.error().kind != f::ErrorKind::NotFound) {
      return fail(removed.error().text);
    }
    if (auto moved = f::replace_file(log_path, old_path); !moved) return fail(moved.error().text);
  }

  auto log = f::open_for_append(log_path);
  if (!log) return fail(log.error().text);
  if (auto written = f::write_all(*log, line); !written) return fail(written.error().text);
  return {};
}

}  // namespace

DetectionLogEnv system_detection_log_env() {
  return DetectionLogEnv{
      .local_data_folder = [] { return velquor::platform::user_state_folder(); },
      .wall_clock = system_wall_clock(),
      .write_stderr =
          [](std::string_view text) {
            std::fwrite(text.data(), 1, text.size(), stderr);
            std::fflush(stderr);
          },
      .platform = std::string(files::platform_name()),
  };
}

std::string truncate_detection_report(std::string_view report) {
  if (report.size() <= kDetectionReportLimit) return std::string(report);
  std::size_t cut = kDetectionReportLimit;
  // A character is at most four bytes, so its start is at most three back; text that is not UTF-8
  // there is cut at the limit.
  for (int back = 0; back < 3 && is_continuation(static_cast<unsigned char>(report[cut])); ++back) {
    --cut;
  }
  if (is_continuation(static_cast<unsigned char>(report[cut]))) cut = kDetectionReportLimit;
  return fmt::format("{}\n[report truncated: kept {} of {} bytes]", report.substr(0, cut), cut,
                     report.size());
}

void append_json_string(std::string& out, std::string_view text) {
  out.push_back('"');
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      const std::size_t len = utf8_sequence_length(text, i);
      // Bad bytes are replaced singly, so two of them in a row give two U+FFFD and decoding
      // resumes at the very next byte.
      if (len == 0) {
        out += "\xEF\xBF\xBD";  // U+FFFD
        ++i;
      } else {
        out.append(text.substr(i, len));
        i += len;
      }
      continue;
    }
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case 0x08: out += "\\b"; break;
      case 0x09: out += "\\t"; break;
      // Escaping line feeds is what keeps a multi-line report on one line of the log.
      case 0x0A: out += "\\n"; break;
      case 0x0C: out += "\\f"; break;
      case 0x0D: out += "\\r"; break;
      default:
        if (byte < 0x20) {
          out += fmt::format("\\u{:04x}", byte);
        } else {
          out.push_back(static_cast<char>(byte));
        }
    }
    ++i;
  }
  out.push_back('"');
}

std::string detection_log_line(std::string_view platform, std::uint32_t pid,
                               std::string_view report, std::uint64_t timestamp) {
  std::string line = "{\"editor_version\":";
  append_json_string(line, kEditorVersion);
  line += fmt::format(",\"pid\":{},\"platform\":", pid);
  append_json_string(line, platform);
  line += ",\"report\":";
  append_json_string(line, report);
  // In the format string "}}" stands for one closing brace, the end of the JSON object.
  line += fmt::format(",\"timestamp\":{}}}\n", timestamp);
  return line;
}

bool DetectionLog::remember(std::uint32_t pid, const std::string& text) {
  for (auto it = cache_.begin(); it != cache_.end(); ++it) {
    if (it->first != pid) continue;
    const bool changed = it->second != text;
    // The entry is moved to the back even when its text is unchanged, so a full cache drops the
    // process whose report came in longest ago. The return must follow at once because erase
    // invalidates the iterator.
    cache_.erase(it);
    cache_.emplace_back(pid, text);
    return changed;
  }
  while (cache_.size() >= kDetectionCacheSize) cache_.pop_front();
  cache_.emplace_back(pid, text);
  return true;
}

void DetectionLog::forget(std::uint32_t pid) {
  std::erase_if(cache_, [pid](const auto& entry) { return entry.first == pid; });
}

void DetectionLog::write(std::uint32_t pid, std::string_view report) {
  // Shortening comes first, so the cache holds and compares the shortened text, not the full
  // report.
  const std::string text = truncate_detection_report(report);
  const std::lock_guard guard(mutex_);
  if (!remember(pid, text)) return;
  // Printed before any file work, so the report is visible even when it cannot be saved.
  env_.write_stderr(fmt::format("[ostrival] game detection (pid {}):\n{}\n", pid, text));

  const auto base = env_.local_data_folder ? env_.local_data_folder() : std::nullopt;
  if (!base) {
    env_.write_stderr(
        "[ostrival] warning: game detection report not saved: no local data directory\n");
    // Without this the next identical report would count as already written and saving would not
    // be tried again.
    forget(pid);
    return;
  }
  const auto dir = *base / "ostrival" / "logs";
  const std::uint64_t timestamp = whole_seconds(env_.wall_clock ? env_.wall_clock() : 0);
  const std::string line = detection_log_line(env_.platform, pid, text, timestamp);
  if (auto saved = save_line(dir, line); !saved) {
    env_.write_stderr(
        fmt::format("[ostrival] warning: could not write game detection log in {}: {}\n",
                    dir.string(), saved.error()));
    forget(pid);
  }
}

DetectionLog& process_detection_log() {
  // Built on the first call; C++ makes that initialisation happen once even when several threads
  // arrive together.
  static DetectionLog log(system_detection_log_env());
  return log;
}

void write_detection_log(std::uint32_t pid, std::string_view report) {
  process_detection_log().write(pid, report);
}

}  // namespace velquor::game_identity
