#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/command_line.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  const auto options = velquor::app::parse_command_line(args);
  if (options.refuse_mcp_only) {
    std::fputs(std::string(velquor::app::kMcpOnlyRefusal).c_str(), stderr);
    return 1;
  }
  // The window is not part of the program yet: say what it would open with.
  fmt::print("{}\n", velquor::app::start_title(options.branch));
  fmt::print("window: 1280 x 800{}\n",
             options.enable_policy_trial ? ", contract-policy trial enabled" : "");
  fmt::print("The editor's window is not built yet; there is nothing more to do.\n");
  return 0;
}
