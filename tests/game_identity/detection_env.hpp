#pragma once
// What the detection and attach tests share: a scratch folder for module files and install
// folders, and a detection log on a folder of its own with a fixed clock and its standard error
// kept, whose folder can be taken away or locked.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/bytes.hpp"
#include "fixture/fingerprint_steer.hpp"
#include "fixture/pe_builder.hpp"
#include "fixture/temp_dir.hpp"
#include "game_identity/builds.hpp"
#include "game_identity/detection_log.hpp"

namespace velquor::game_identity {

inline constexpr std::uint64_t kTestNowSeconds = 1'700'000'000;

// A game module file: the game's section layout and, when given, a version resource.
inline Bytes module_file(std::optional<fixture::PeVersionResource> version = std::nullopt) {
  fixture::PeModuleSpec spec = fixture::game_module_spec();
  spec.version = std::move(version);
  return fixture::build_pe_module(spec);
}

// A module file whose version resource names this product.
inline Bytes product_module(std::string_view product_name) {
  return module_file(fixture::version_resource(product_name));
}

// The file with bytes appended so that it fingerprints as the recorded build of that name.
inline Bytes steered_to(Bytes file, std::string_view build_name) {
  const RecordedBuild* build = recorded_build_named(build_name);
  if (build == nullptr || !fixture::steer_file_to(file, build->module_fingerprint)) {
    ADD_FAILURE() << "cannot steer a module file to " << build_name;
  }
  return file;
}

inline std::string quoted(const std::filesystem::path& path) {
  return debug_text(path.string());
}

class DetectionEnv {
 public:
  DetectionEnv()
      : log_(DetectionLogEnv{
            .local_data_folder = [this]() -> std::optional<std::filesystem::path> {
              return log_base_;
            },
            .wall_clock = [] { return static_cast<std::int64_t>(kTestNowSeconds) * 1000; },
            .write_stderr = [this](std::string_view text) { err_ += text; },
            .platform = "linux/x86_64",
        }) {}

  DetectionLog& log() { return log_; }
  const std::filesystem::path& root() const { return temp_.path(); }

  // Writes the file at `relative` under the scratch folder, folders included; its full path.
  std::filesystem::path write(const std::filesystem::path& relative, ByteView bytes) {
    const std::filesystem::path path = root() / relative;
    std::filesystem::create_directories(path.parent_path());
    fixture::write_bytes_file(path, bytes);
    return path;
  }

  // Where the log lives; a folder that cannot be created makes every save fail.
  void set_log_base(std::filesystem::path base) { log_base_ = std::move(base); }
  std::filesystem::path log_dir() const { return log_base_ / "ostrival" / "logs"; }
  std::filesystem::path log_file() const { return log_dir() / "game-detection.log"; }

  // The reports saved in the log file for this process, oldest first. Lines of other processes
  // are skipped; a line of this one that is not as the log writes it fails the test.
  std::vector<std::string> saved_reports(std::uint32_t pid) const {
    std::vector<std::string> reports;
    const std::string text = fixture::read_text_file(log_file());
    const std::string head = "{\"editor_version\":\"0.5.0\",\"pid\":" + std::to_string(pid) +
                             ",\"platform\":\"linux/x86_64\",\"report\":\"";
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t eol = text.find('\n', at);
      const std::string line =
          text.substr(at, eol == std::string::npos ? std::string::npos : eol - at + 1);
      at = eol == std::string::npos ? text.size() : eol + 1;
      if (!line.starts_with(head)) continue;
      std::string report;
      std::size_t i = head.size();
      for (; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] != '\\') {
          report.push_back(line[i]);
          continue;
        }
        const char e = line[++i];
        if (e == 'u') {  // only control characters come escaped this way
          report.push_back(static_cast<char>(std::stoi(line.substr(i + 1, 4), nullptr, 16)));
          i += 4;
        } else {
          report.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e);
        }
      }
      EXPECT_EQ(line, detection_log_line("linux/x86_64", pid, report, kTestNowSeconds));
      reports.push_back(std::move(report));
    }
    return reports;
  }

  // Standard error since the last call.
  std::string take_err() { return std::exchange(err_, std::string()); }

 private:
  fixture::TempDir temp_;
  std::filesystem::path log_base_ = temp_.path() / "local";
  std::string err_;
  DetectionLog log_;
};

}  // namespace velquor::game_identity
