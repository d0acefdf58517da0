/*
 * Scans the whole club list for the one row a link can mean, since a second match anywhere makes
 * the answer none.
 */
#include "profile/club_link.hpp"

#include "core/unicode.hpp"

namespace velquor::profile {
namespace {

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Bytes outside A to Z are compared as they are, so an accented letter in UTF-8 matches just
    // its own case.
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace

bool in_user_space(std::uint64_t address) {
  return address >= 0x10001 && address <= 0x7FFFFFFFFFFE;
}

const search_lists::ClubRow* unique_club_row(const search_lists::SearchLists* lists,
                                             std::string_view name,
                                             std::optional<std::uint64_t> address) {
  if (lists == nullptr) return nullptr;
  if (address && !in_user_space(*address)) return nullptr;
  const std::string_view trimmed = trim_white_space(name);
  const search_lists::ClubRow* found = nullptr;
  for (const search_lists::ClubRow& row : lists->clubs) {
    // A given address decides alone: there is no fall back to the name when no row has it.
    const bool match = address ? row.address == *address
                               : equal_ignoring_ascii_case(row.name, trimmed);
    if (!match) continue;
    if (found != nullptr) return nullptr;
    // Points into the caller's lists, so the result must not outlive them.
    found = &row;
  }
  return found;
}

}  // namespace velquor::profile
