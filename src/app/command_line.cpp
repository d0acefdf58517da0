/*
 * Reads the launch arguments and prepares the branch label for the window title. Parsing keeps the
 * label as typed; title_safe_label cleans it separately, and start_title inserts what it is given
 * unchanged.
 */
#include "app/command_line.hpp"

#include <fmt/format.h>

#include "core/unicode.hpp"

namespace velquor::app {

LaunchOptions parse_command_line(std::span<const std::string> args) {
  LaunchOptions out;
  for (const std::string& a : args) {
    if (a == "--mcp-only") out.refuse_mcp_only = true;
    if (a == "--enable-policy-trial") out.enable_policy_trial = true;
  }
  // "--branch LABEL" wins over "--branch=LABEL", wherever either stands.
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    // The next argument is taken whatever it looks like. A trailing "--branch" has no value and is
    // passed over, so a joined form can still apply.
    if (args[i] == "--branch") {
      out.branch = args[i + 1];
      return out;
    }
  }
  constexpr std::string_view joined = "--branch=";
  for (const std::string& a : args) {
    if (a.size() >= joined.size() && std::string_view(a).substr(0, joined.size()) == joined) {
      out.branch = a.substr(joined.size());
      return out;
    }
  }
  return out;
}

std::string title_safe_label(std::string_view label) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  std::size_t chars = 0;
  std::size_t at = 0;
  while (at < label.size()) {
    // Tested before the next character is decoded, so a label of exactly 80 characters stays whole
    // and the 81st brings the "…".
    if (chars == kMaxBranchLabelChars) {
      out += "…";
      break;
    }
    const std::optional<Utf8Char> c = decode_utf8_at(label, at);
    if (!c) {
      out += kReplacement;
      // Advances one byte only, so decoding resumes at the very next byte; each bad byte counts as
      // one character.
      ++at;
    } else {
      const bool control = c->cp < 0x20 || (c->cp >= 0x7F && c->cp <= 0x9F);
      if (control) {
        out += kReplacement;
      } else {
        out.append(label.substr(at, c->length));
      }
      at += c->length;
    }
    ++chars;
  }
  return out;
}

std::string start_title(const std::optional<std::string>& branch) {
  if (!branch) return std::string(kProductTitle);
  return fmt::format("{} [{}]", kProductTitle, *branch);
}

}  // namespace velquor::app
