// The shared judgements of sampled people and the validation summary text.

#include "address_map/layout_check.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velquor::address_map {
namespace {

// Every field gets a value here, so cases with a missing field spell the sample out in braces
// instead.
IdentitySample person(std::string name, std::uint32_t uid, std::uint16_t year) {
  return IdentitySample{std::move(name), uid, year};
}

// Leaves ok unset, because the expected summary text is made of the name, counts, threshold and
// detail alone.
game_identity::LayoutCheck check(std::string_view name, std::uint64_t passed, std::uint64_t sampled,
                                 std::uint8_t threshold,
                                 std::optional<std::string> detail = std::nullopt) {
  game_identity::LayoutCheck c;
  c.name = name;
  c.passed = passed;
  c.sampled = sampled;
  c.threshold_percent = threshold;
  c.detail = std::move(detail);
  return c;
}

TEST(IdentityFlags, EachRuleOnItsOwn) {
  struct Case {
    const char* what;
    IdentitySample sample;
    bool flag;
  };
  // Each row changes one part of the good sample, so a false flag can be laid to a single rule.
  const Case cases[] = {
      {"good", person("Ana", 7, 1990), true},
      {"no name", {std::nullopt, 7, 1990}, false},
      {"empty name", person("", 7, 1990), false},
      {"white space only", person(" \t\u00A0\u3000\u2029 ", 7, 1990), false},
      {"padded name", person("\u2003Ana ", 7, 1990), true},
      {"no uid", {"Ana", std::nullopt, 1990}, false},
      {"uid 0", person("Ana", 0, 1990), false},
      {"no year", {"Ana", 7, std::nullopt}, false},
      {"1899", person("Ana", 7, 1899), false},
      {"1900", person("Ana", 7, 1900), true},
      {"base year + 1", person("Ana", 7, 2028), true},
      {"base year + 2", person("Ana", 7, 2029), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A list of one keeps the repeated-uid rule out of play.
    const std::vector<IdentitySample> samples{c.sample};
    EXPECT_EQ(identity_flags(samples, 2027), std::vector<bool>{c.flag});
  }
}

TEST(IdentityFlags, RepeatedUidsFailEveryCarrier) {
  // A and C share uid 5 and both fail, not just the later one. B and F carry uids of their own and
  // pass.
  const std::vector<IdentitySample> samples{
      person("A", 5, 1990), person("B", 6, 1990), person("C", 5, 1990),
      // A repeated 0 counts too, and an empty sample carries no uid at all.
      person("D", 0, 1990), person("E", 0, 1990), IdentitySample{}, IdentitySample{},
      person("F", 8, 1990)};
  // The flags come back in the order of the samples, one for each, so a failing sample keeps its
  // place.
  EXPECT_EQ(identity_flags(samples, 2027),
            (std::vector<bool>{false, true, false, false, false, false, false, true}));
}

TEST(IdentityFlags, TheYearBoundSaturates) {
  // 65,535 is the largest 16-bit year. With the same base year, adding 1 in 16 bits would wrap to
  // 0 and reject everybody, so the bound has to stop at 65,535.
  const std::vector<IdentitySample> samples{person("A", 1, 65'535)};
  EXPECT_EQ(identity_flags(samples, 65'535), std::vector<bool>{true});
  // Here the bound is 65,533 + 1 = 65,534, one short of the sample's year, so saturation does not
  // let every late year in.
  EXPECT_EQ(identity_flags(samples, 65'533), std::vector<bool>{false});
}

// The identity part is good as long as the caller gives a nonzero uid of its own, which leaves the
// two abilities to decide.
PlayerSample player(std::uint32_t uid, std::optional<std::uint16_t> ca,
                    std::optional<std::uint16_t> pa) {
  return PlayerSample{person("Rui Costa", uid, 1995), ca, pa};
}

TEST(CheckPlayers, AbilityBounds) {
  struct Case {
    std::optional<std::uint16_t> ca;
    std::optional<std::uint16_t> pa;
    bool passes;
  };
  // CA must lie in 1 to 200. PA may also be negative, from -200 to -1, held as an unsigned 16-bit
  // word: -200 is 65,536 - 200 = 65,336, and 65,335 is already too low.
  const Case cases[] = {
      {150, 65'531, true},  // PA -5
      {1, 1, true},         {200, 200, true},       {0, 150, false},
      {201, 150, false},    {std::nullopt, 150, false},
      {150, 0, false},      {150, 201, false},      {150, 65'335, false},  // -201
      {150, 65'336, true},  // -200
      {150, 65'535, true},  // -1
      {150, std::nullopt, false},
  };
  for (const Case& c : cases) {
    // 9999 only marks a missing value in the trace; the check itself sees the empty optional.
    SCOPED_TRACE(testing::Message() << c.ca.value_or(9999) << " " << c.pa.value_or(9999));
    const std::vector<PlayerSample> samples{player(1, c.ca, c.pa)};
    const game_identity::LayoutCheck result = check_players(samples, 2027);
    // With one sample the share is 0% or 100%, so ok follows that sample's own result.
    EXPECT_EQ(result.passed, c.passes ? 1u : 0u);
    EXPECT_EQ(result.ok, c.passes);
  }
}

TEST(CheckPlayers, NinetyFivePerCentOfAllSamples) {
  // Of 20 samples, 19 passing is exactly 95% and still ok, while 18 is 90% and fails.
  for (const std::uint64_t failing : {0u, 1u, 2u}) {
    SCOPED_TRACE(failing);
    std::vector<PlayerSample> samples;
    // The uids run from 1 to 20, since a 0 or a repeat would fail samples this test counts as
    // good.
    for (std::uint32_t i = 0; i < 20; ++i) samples.push_back(player(i + 1, 120, 150));
    // Empty samples (an unreadable player) count as sampled and failing.
    for (std::uint64_t i = 0; i < failing; ++i) samples[i * 7] = PlayerSample{};
    const game_identity::LayoutCheck result = check_players(samples, 2027);
    EXPECT_EQ(result.name, "players");
    EXPECT_EQ(result.sampled, 20u);
    EXPECT_EQ(result.passed, 20u - failing);
    EXPECT_EQ(result.threshold_percent, 95);
    EXPECT_EQ(result.ok, failing <= 1);
    EXPECT_EQ(result.detail, std::nullopt);
  }
  // No samples means no failures either, yet the check must not be ok.
  const game_identity::LayoutCheck none = check_players({}, 2027);
  EXPECT_EQ(none.sampled, 0u);
  EXPECT_FALSE(none.ok);
}

TEST(MeetsShare, ExactIntegerBoundary) {
  EXPECT_TRUE(meets_share(9, 10, 90));
  EXPECT_FALSE(meets_share(89, 100, 90));
  EXPECT_TRUE(meets_share(19, 20, 95));
  EXPECT_FALSE(meets_share(18, 20, 95));
  // An empty sample fails even when the threshold is 0.
  EXPECT_FALSE(meets_share(0, 0, 0));
  EXPECT_TRUE(meets_share(UINT64_MAX, UINT64_MAX, 95));  // no overflow in the products
}

TEST(ValidationSummary, LinesAndDetails) {
  // A threshold of 0 is worded as "need at least one", and percentages are cut, not rounded: 2 of
  // 3 shows as 66%.
  const std::vector<game_identity::LayoutCheck> checks{
      check("players", 0, 0, 95),
      check("contracts", 9, 10, 90),
      check("contracts", 89, 100, 90),
      check("stadium", 0, 0, 0, "not applicable: no stadium array root for this build"),
      check("staff", 2, 3, 95, "invalid memory range"),
      check("club finance", 1, 3, 0),
  };
  // Newlines stand between the lines only, with none after the last.
  EXPECT_EQ(validation_summary(checks),
            "players 0/0 (0%, need 95%)\n"
            "contracts 9/10 (90%, need 90%)\n"
            "contracts 89/100 (89%, need 90%)\n"
            "stadium 0/0 (0%, need at least one) \u2014 not applicable: no stadium array root for "
            "this build\n"
            "staff 2/3 (66%, need 95%) \u2014 invalid memory range\n"
            "club finance 1/3 (33%, need at least one)");
  EXPECT_EQ(validation_summary({}), "");
}

TEST(BlankText, UnicodeWhiteSpaceOnly) {
  EXPECT_TRUE(is_blank_text(""));
  EXPECT_TRUE(is_blank_text(" \t\n\v\f\r\u0085\u00A0\u1680\u2000\u200A\u2028\u202F\u205F\u3000"));
  EXPECT_FALSE(is_blank_text("\u200B"));  // zero-width space is not white space
  EXPECT_FALSE(is_blank_text(" a "));
  // The explicit length matters: built from the bare literal, the string would end at the NUL and
  // be empty, which counts as blank.
  EXPECT_FALSE(is_blank_text(std::string("\0", 1)));
  // C2 is also the first byte of U+0085 and U+00A0 in UTF-8, so a lone one must not be taken for
  // either.
  EXPECT_FALSE(is_blank_text("\xC2"));  // a cut sequence is not blank
  EXPECT_FALSE(is_blank_text("\xF0\x9F\x98\x80"));
}

}  // namespace
}  // namespace velquor::address_map
