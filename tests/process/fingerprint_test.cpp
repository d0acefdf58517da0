/*
 * Checks the module fingerprint over bytes in memory against fixed values, then checks that
 * fingerprinting a file on disk gives the same result as hashing its bytes directly. The file test
 * also covers an empty file, a missing one and a directory, all inside one temporary directory
 * that it removes at the end.
 */
#include "process/fingerprint.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace velquor::process {
namespace {

namespace fs = std::filesystem;

TEST(Fingerprint, KnownValues) {
  EXPECT_EQ(fingerprint_of_bytes({}), 0xcbf29ce484222325u);
  const Bytes abc{'a', 'b', 'c'};
  EXPECT_EQ(fingerprint_of_bytes(abc), 0x3c6d4b190541574bu);
}

TEST(Fingerprint, StreamedFileEqualsTheBytes) {
  const fs::path dir = fs::temp_directory_path() / fs::path("velquor-fp-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  // 204817 bytes, 17 past a whole number of KiB, so a reader that works in blocks must also handle
  // a partial last one.
  Bytes data(200 * 1024 + 17);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 131 + 7);
  const fs::path file = dir / "game_plugin.dll";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  }
  EXPECT_EQ(module_fingerprint_of(file.string()), fingerprint_of_bytes(data));

  const fs::path empty = dir / "empty.dll";
  std::ofstream(empty).close();
  EXPECT_EQ(module_fingerprint_of(empty.string()), kFingerprintBasis);

  const auto missing = module_fingerprint_of((dir / "nope.dll").string());
  ASSERT_FALSE(missing);
  // Finding the text at position 0 makes this a prefix test; the system's reason after the colon
  // is left open.
  EXPECT_EQ(missing.error().rfind("cannot read " + (dir / "nope.dll").string() + ": ", 0), 0u)
      << missing.error();
  const auto directory = module_fingerprint_of(dir.string());
  ASSERT_FALSE(directory);
  EXPECT_EQ(directory.error().rfind("cannot read " + dir.string() + ": ", 0), 0u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace velquor::process
