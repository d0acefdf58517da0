/*
 * Builds a short name from the outer words of a full one, so "Ana Maria Souza" gives "Ana Souza".
 */
#include "person/display_name.hpp"

#include <fmt/format.h>

#include "core/unicode.hpp"

namespace velquor::person {

std::string short_display_name(std::string_view full_name) {
  const auto words = white_space_words(full_name);
  if (words.empty()) return std::string(full_name);
  // A single word is both front and back, and would otherwise give "Ana Ana".
  if (words.size() == 1) return std::string(words.front());
  return fmt::format("{} {}", words.front(), words.back());
}

}  // namespace velquor::person
