#pragma once
// The languages a person speaks, from the person part that players and staff share in game
// memory: the person's own skills with their levels, and the native language of the person's
// nation. Only releases whose schema has a StaffDetailsLayout know this structure.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game_identity/attached_game.hpp"

namespace velquor::person {

struct LanguageEntry {
  std::string name;
  std::string level;  // one of the layout's level labels
  friend bool operator==(const LanguageEntry&, const LanguageEntry&) = default;
};

// The native language first ("Fluent"), then the skills by level, highest first. Nothing when the
// release has no such layout, the address is not plausible, or any of the person's own skills
// cannot be read; an unreadable nation only drops the native language.
std::optional<std::vector<LanguageEntry>> read_person_languages(
    const game_identity::AttachedGame& game, std::uint64_t person);

}  // namespace velquor::person
