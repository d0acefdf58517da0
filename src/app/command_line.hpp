#pragma once
// The program's command line: three recognised arguments, every other one ignored.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velquor::app {

inline constexpr std::string_view kProductTitle = "Velquor Editor de Saves FM24-FM26";
inline constexpr std::string_view kMcpOnlyRefusal = "--mcp-only requires a debug build\n";

struct LaunchOptions {
  bool refuse_mcp_only = false;       // "--mcp-only" anywhere: refuse and exit 1
  std::optional<std::string> branch;  // label for the title, possibly empty
  bool enable_policy_trial = false;
};

// `args` holds every argument, the program path first.
LaunchOptions parse_command_line(std::span<const std::string> args);

// Longest branch label the title shows, in characters; a longer one is cut with "…".
inline constexpr std::size_t kMaxBranchLabelChars = 80;

// A branch label fit for a window title: control characters and bytes that are not UTF-8 become
// U+FFFD (a title is one line, and the window system may refuse malformed text), and a label
// longer than kMaxBranchLabelChars is cut with "…".
std::string title_safe_label(std::string_view label);

// The title the window starts with: the product title, and "[label]" when a label was given.
std::string start_title(const std::optional<std::string>& branch);

}  // namespace velquor::app
