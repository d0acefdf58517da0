/*
 * Checks that the fingerprint of a file on disk equals the one computed over the same bytes in
 * memory, and that a path that cannot be read gives an error instead of a value.
 */
#include "game_identity/fingerprint.hpp"

#include <gtest/gtest.h>

#include "fixture/temp_dir.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace velquor::game_identity {
namespace {

namespace fs = std::filesystem;

TEST(Fingerprint, KnownValues) {
  EXPECT_EQ(fingerprint_of_bytes({}), 0xcbf29ce484222325u);
  const Bytes abc{'a', 'b', 'c'};
  EXPECT_EQ(fingerprint_of_bytes(abc), 0x3c6d4b190541574bu);
}

TEST(Fingerprint, StreamedFileEqualsTheBytes) {
  const fixture::TempDir temp("velquor-fp");
  const fs::path& dir = temp.path();
  // 204817 bytes: not a multiple of any even block size, so a reader that works in such blocks
  // ends on a partial one.
  Bytes data(200 * 1024 + 17);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 131 + 7);
  const fs::path file = dir / "game_plugin.dll";
  fixture::write_bytes_file(file, data);
  EXPECT_EQ(module_fingerprint_of(file.string()), fingerprint_of_bytes(data));

  const fs::path empty = dir / "empty.dll";
  fixture::write_text_file(empty, "");
  EXPECT_EQ(module_fingerprint_of(empty.string()), kFingerprintBasis);

  const auto missing = module_fingerprint_of((dir / "nope.dll").string());
  ASSERT_FALSE(missing);
  // rfind with position 0 tests for a prefix; the system's own wording after it stays open.
  EXPECT_EQ(missing.error().rfind("cannot read " + (dir / "nope.dll").string() + ": ", 0), 0u)
      << missing.error();
  const auto directory = module_fingerprint_of(dir.string());
  ASSERT_FALSE(directory);
  EXPECT_EQ(directory.error().rfind("cannot read " + dir.string() + ": ", 0), 0u);
}

}  // namespace
}  // namespace velquor::game_identity
