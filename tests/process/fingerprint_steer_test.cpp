// The fixture that steers a module file to a chosen fingerprint: every recorded build's value is
// reached from files of different contents, with a few dozen bytes appended and the file's own
// bytes untouched.

#include "fixture/fingerprint_steer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "fixture/pe_builder.hpp"
#include "process/builds.hpp"
#include "process/fingerprint.hpp"

namespace velquor::fixture {
namespace {

TEST(FingerprintSteer, ReachesEveryRecordedFingerprint) {
  Bytes patterned(5000);
  for (std::size_t i = 0; i < patterned.size(); ++i) {
    patterned[i] = static_cast<std::uint8_t>(i * 31 + 7);
  }
  const std::vector<std::pair<const char*, Bytes>> files = {
      {"empty", {}},
      {"one byte", {0xFF}},
      {"patterned", patterned},
      {"game module", build_pe_module(game_module_spec())},
  };
  for (const process::RecordedBuild& build : process::known_builds()) {
    if (build.module_fingerprint == 0) continue;
    for (const auto& [label, original] : files) {
      SCOPED_TRACE(fmt::format("{} from {}", build.name, label));
      Bytes file = original;
      ASSERT_TRUE(steer_file_to(file, build.module_fingerprint));
      EXPECT_EQ(process::fingerprint_of_bytes(file), build.module_fingerprint);
      ASSERT_GE(file.size(), original.size());
      EXPECT_LE(file.size() - original.size(), 40u);
      EXPECT_TRUE(std::equal(original.begin(), original.end(), file.begin()));
    }
  }
}

TEST(FingerprintSteer, AnyTargetIncludingTheCurrentValue) {
  const std::uint64_t targets[] = {0, ~std::uint64_t{0}, process::kFingerprintBasis,
                                   0x0123456789ABCDEFULL};
  for (const std::uint64_t target : targets) {
    SCOPED_TRACE(fmt::format("0x{:016X}", target));
    const auto tail = steer_fingerprint(process::kFingerprintBasis, target);
    ASSERT_TRUE(tail);
    EXPECT_EQ(process::fingerprint_of_bytes(*tail), target);
  }
}

}  // namespace
}  // namespace velquor::fixture
