/*
 * Builds change descriptions and action groups from a label and the values before and after. The
 * text forms share one helper and give equal results for equal arguments, whatever their names;
 * the number and bool forms forward to describe_change with their argument types intact. No state
 * is kept between calls.
 */
#include "edit_history/change_description.hpp"

namespace velquor::edit_history {

namespace {

// Copies the three views into strings, so the caller's buffers need not outlive the call, and
// leaves the last field empty for all text descriptions.
ChangeDescription texts(std::string_view label, std::string_view before, std::string_view after) {
  return ChangeDescription{std::string(label), std::string(before), std::string(after),
                           std::nullopt};
}

}  // namespace

ChangeDescription describe_change_text(std::string_view label, std::string_view before,
                                       std::string_view after) {
  return texts(label, before, after);
}
ChangeDescription describe_change_text_mixed(std::string_view label, std::string_view before,
                                             std::string_view after) {
  return texts(label, before, after);
}
ChangeDescription describe_change_strs(std::string_view label, std::string_view before,
                                       std::string_view after) {
  return texts(label, before, after);
}
ChangeDescription describe_change_strs_mixed(std::string_view label, std::string_view before,
                                             std::string_view after) {
  return texts(label, before, after);
}
ChangeDescription describe_change_strings(std::string_view label, std::string_view before,
                                          std::string_view after) {
  return texts(label, before, after);
}
ChangeDescription describe_change_u8(std::string_view label, std::uint8_t before,
                                     std::uint8_t after) {
  return describe_change(label, before, after);
}
ChangeDescription describe_change_u8_str(std::string_view label, std::uint8_t before,
                                         std::uint8_t after) {
  return describe_change(label, before, after);
}
ChangeDescription describe_change_u16_str(std::string_view label, std::uint16_t before,
                                          std::uint16_t after) {
  return describe_change(label, before, after);
}
// The two sides keep their different types up to describe_change; narrowing the first to 16 bits
// here would turn -1 into 65535.
ChangeDescription describe_change_i32_u16(std::string_view label, std::int32_t before,
                                          std::uint16_t after) {
  return describe_change(label, before, after);
}
ChangeDescription describe_change_bool(std::string_view label, bool before, bool after) {
  return describe_change(label, before, after);
}

// The four texts share one type and are passed on by position, so a swapped pair still compiles;
// the key comes first, then the label, then before and after.
ActionGroup action_group_texts(std::string_view key, std::string_view label,
                               std::string_view before, std::string_view after) {
  return ActionGroup{std::string(key), std::string(label), std::string(before),
                     std::string(after)};
}

}  // namespace velquor::edit_history
