#pragma once
// The words for a change: a label and the before and after values, each given as text (copied as
// it is) or as a value turned into text by one fixed rule: integers as plain decimal digits
// ("-" before a negative one), bools as "true"/"false", anything with a display form by its
// display text. Money arrives here already as its display text.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include <fmt/format.h>

#include "edit_history/pending_edit.hpp"

namespace velquor::edit_history {

namespace detail {

inline std::string change_text(std::string_view text) { return std::string(text); }
inline std::string change_text(const std::string& text) { return text; }
inline std::string change_text(const char* text) { return std::string(text); }
inline std::string change_text(bool value) { return value ? "true" : "false"; }
inline std::string change_text(std::uint8_t value) { return fmt::format("{}", unsigned{value}); }
inline std::string change_text(std::uint16_t value) { return fmt::format("{}", unsigned{value}); }
inline std::string change_text(std::int32_t value) { return fmt::format("{}", value); }

// A value with a display form: whatever fmt prints for it.
template <class T>
  requires(!std::is_arithmetic_v<T> && !std::is_convertible_v<const T&, std::string_view>)
std::string change_text(const T& value) {
  return fmt::format("{}", value);
}

}  // namespace detail

// The general form; never sets a group (a caller that wants one sets it on the result).
template <class Before, class After>
ChangeDescription describe_change(std::string_view label, const Before& before,
                                  const After& after) {
  return ChangeDescription{std::string(label), detail::change_text(before),
                           detail::change_text(after), std::nullopt};
}

// The named members, by the kinds of their values.
ChangeDescription describe_change_text(std::string_view label, std::string_view before,
                                       std::string_view after);
ChangeDescription describe_change_text_mixed(std::string_view label, std::string_view before,
                                             std::string_view after);
ChangeDescription describe_change_strs(std::string_view label, std::string_view before,
                                       std::string_view after);
ChangeDescription describe_change_strs_mixed(std::string_view label, std::string_view before,
                                             std::string_view after);
ChangeDescription describe_change_strings(std::string_view label, std::string_view before,
                                          std::string_view after);
ChangeDescription describe_change_u8(std::string_view label, std::uint8_t before,
                                     std::uint8_t after);
ChangeDescription describe_change_u8_str(std::string_view label, std::uint8_t before,
                                         std::uint8_t after);
ChangeDescription describe_change_u16_str(std::string_view label, std::uint16_t before,
                                          std::uint16_t after);
ChangeDescription describe_change_i32_u16(std::string_view label, std::int32_t before,
                                          std::uint16_t after);
ChangeDescription describe_change_bool(std::string_view label, bool before, bool after);

template <class T>
ChangeDescription describe_change_display(std::string_view label, const T& before,
                                          const T& after) {
  return describe_change(label, before, after);
}

// The group constructors: a key, a label and the whole action's before and after.
template <class Before, class After>
ActionGroup action_group(std::string_view key, std::string_view label, const Before& before,
                         const After& after) {
  return ActionGroup{std::string(key), std::string(label), detail::change_text(before),
                     detail::change_text(after)};
}

ActionGroup action_group_texts(std::string_view key, std::string_view label,
                               std::string_view before, std::string_view after);

template <class T>
ActionGroup action_group_display(std::string_view key, std::string_view label, const T& before,
                                 const T& after) {
  return action_group(key, label, before, after);
}

}  // namespace velquor::edit_history
