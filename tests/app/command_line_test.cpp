/*
 * Checks how launch arguments turn into options, and how a branch label ends up in the window
 * title. The option tests go through one helper that puts a program path in front of the
 * arguments, while the title tests call their functions directly. No state is shared between
 * tests, so they can run in any order.
 */
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velquor::app {
namespace {

// The arguments are taken by value, so putting the program path at index 0, where argv has it,
// leaves the caller's list alone.
LaunchOptions parse(std::vector<std::string> args) {
  args.insert(args.begin(), "/opt/velquor/velquor-editor");
  return parse_command_line(args);
}

TEST(CommandLine, McpOnlyRefusedOnlyWhenExact) {
  EXPECT_TRUE(parse({"--mcp-only"}).refuse_mcp_only);
  EXPECT_TRUE(parse({"--foo", "--branch", "x", "--mcp-only"}).refuse_mcp_only);
  EXPECT_FALSE(parse({"--mcp-only=1"}).refuse_mcp_only);
  EXPECT_FALSE(parse({"--MCP-ONLY"}).refuse_mcp_only);
  EXPECT_EQ(kMcpOnlyRefusal.size(), 34u);
}

// The last label wins, whichever of the two forms it has. The separate form takes the next
// argument even if that starts with dashes, and "--branch=" gives an empty label, which is not the
// same as none.
TEST(CommandLine, BranchLabel) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> label;
  };
  const std::vector<Case> cases{
      {{}, std::nullopt},
      {{"--branch"}, std::nullopt},
      {{"--branch", "dev"}, "dev"},
      {{"--branch=dev"}, "dev"},
      {{"--branch="}, ""},
      {{"--branch=joined", "--branch", "pair"}, "pair"},
      {{"--branch", "pair", "--branch=joined"}, "pair"},
      {{"--branch", "--enable-policy-trial"}, "--enable-policy-trial"},
      {{"--branchx"}, std::nullopt},
      {{"--Branch", "x"}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse(c.args).branch, c.label) << ::testing::PrintToString(c.args);
  }
}

// An argument already taken as the branch label still counts as the switch, but only in its exact
// spelling.
TEST(CommandLine, PolicyTrialLooksAtEveryArgument) {
  const auto opts = parse({"--branch", "--enable-policy-trial"});
  EXPECT_TRUE(opts.enable_policy_trial);
  EXPECT_FALSE(parse({"--enable-policy-trial=1", "--unknown"}).enable_policy_trial);
}

// An empty label still gets its brackets; only a missing one leaves the title bare.
TEST(CommandLine, StartTitle) {
  EXPECT_EQ(start_title(std::nullopt), "Velquor Editor de Saves FM24-FM26");
  EXPECT_EQ(start_title(std::string("dev")), "Velquor Editor de Saves FM24-FM26 [dev]");
  EXPECT_EQ(start_title(std::string()), "Velquor Editor de Saves FM24-FM26 []");
  EXPECT_EQ(kProductTitle.size(), 33u);
}

// Control characters and bytes that are not valid UTF-8 are each replaced by one U+FFFD. A label
// of exactly the maximum length stays whole; one character more and it is cut to the maximum, with
// the ellipsis added on top.
TEST(CommandLine, TitleSafeLabel) {
  struct Case {
    std::string label;
    std::string shown;
  };
  const std::string cut(kMaxBranchLabelChars, 'a');
  const std::vector<Case> cases{
      {"dev", "dev"},
      {"ramo-ção", "ramo-ção"},
      {"a\tb\nc\x1b", "a\uFFFDb\uFFFDc\uFFFD"},
      {"del\x7f", "del\uFFFD"},
      {"c1\u0085", "c1\uFFFD"},
      {"bad\xff\xfe", "bad\uFFFD\uFFFD"},
      {cut, cut},
      {cut + "b", cut + "…"},
      {std::string(10'000, 'x'), std::string(kMaxBranchLabelChars, 'x') + "…"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(title_safe_label(c.label), c.shown) << ::testing::PrintToString(c.label);
  }
  // Counted in characters, so a cut never splits one.
  std::string accents;
  // Each "é" takes two bytes in UTF-8, so a limit counted in bytes would keep too few of them.
  for (int i = 0; i < 100; ++i) accents += "é";
  std::string expected;
  for (std::size_t i = 0; i < kMaxBranchLabelChars; ++i) expected += "é";
  EXPECT_EQ(title_safe_label(accents), expected + "…");
}

}  // namespace
}  // namespace velquor::app
