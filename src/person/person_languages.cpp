/*
 * Builds the list of a person's languages by following pointers through game memory, with offsets
 * taken from the release's staff details layout. read_person_languages decodes the person's own
 * skills first, where one bad entry gives up the whole result, and then asks native_language for
 * the nation's first language, whose absence is tolerated. The skills are sorted by raw level
 * before level_label turns the numbers into text, so the order within one label still follows the
 * numbers.
 */
#include "person/person_languages.hpp"

#include <algorithm>
#include <utility>

#include "fields/details_layouts.hpp"
#include "person/game_structures.hpp"
#include "process/readers.hpp"

namespace velquor::person {

namespace {

struct Skill {
  std::string name;
  std::uint32_t level = 0;
};

std::optional<std::uint64_t> word_at(const game_identity::AttachedGame& game,
                                     std::uint64_t address) {
  const auto value = process::read_u64(game, address);
  if (!value) return std::nullopt;
  return *value;
}

// The native language: the first language of the person's nation. Any failure leaves it absent.
std::optional<std::string> native_language(const game_identity::AttachedGame& game,
                                           const fields::StaffDetailsLayout& layout,
                                           std::uint64_t person) {
  const auto slot = checked_add(person, layout.nation_offset);
  if (!slot) return std::nullopt;
  const auto nation = word_at(game, *slot);
  if (!nation || !is_plausible_address(*nation)) return std::nullopt;
  const auto list_at = checked_add(*nation, layout.nation_languages_offset);
  if (!list_at) return std::nullopt;
  const auto languages = read_pointer_list(game, *list_at, layout.nation_languages_stride);
  if (!languages || languages->empty()) return std::nullopt;
  // The list entry is itself an address to read from: the word found there is the language object,
  // whose name is then read through language_name_offset.
  const auto language = word_at(game, languages->front());
  if (!language) return std::nullopt;
  return read_pointed_text(game, *language, layout.language_name_offset);
}

// The label of the last level whose code is at most `level`; none below every code.
const fields::CodeLabel* level_label(const fields::StaffDetailsLayout& layout,
                                     std::uint32_t level) {
  // The walk goes from the back, so the table must stand in ascending order of code. With codes 5,
  // 10 and 15, a level of 12 skips 15 and stops at 10, and a level of 4 finds nothing.
  for (auto it = layout.language_levels.rbegin(); it != layout.language_levels.rend(); ++it) {
    if (static_cast<std::uint32_t>(it->code) <= level) return &*it;
  }
  return nullptr;
}

}  // namespace

std::optional<std::vector<LanguageEntry>> read_person_languages(
    const game_identity::AttachedGame& game, std::uint64_t person) {
  const fields::ReleaseSchema* schema = schema_of(game);
  if (schema == nullptr || schema->staff_details == nullptr) return std::nullopt;
  const fields::StaffDetailsLayout& layout = *schema->staff_details;
  if (!is_plausible_address(person)) return std::nullopt;

  const auto list_at = checked_add(person, layout.languages_offset);
  if (!list_at) return std::nullopt;
  const auto slots = read_pointer_list(game, *list_at, 8);
  if (!slots) return std::nullopt;

  // Each slot leads to a skill object, whose first word points to the language and whose level
  // lies at language_level_offset.
  auto skills = decode_all<Skill>(slots->size(), [&](std::size_t i, std::vector<Skill>& out) {
    const auto skill = word_at(game, (*slots)[i]);
    if (!skill || !is_plausible_address(*skill)) return false;
    const auto language = word_at(game, *skill);
    if (!language) return false;
    const auto level_at = checked_add(*skill, layout.language_level_offset);
    if (!level_at) return false;
    const auto level = process::read_u32(game, *level_at);
    if (!level || !is_plausible_address(*language)) return false;
    auto name = read_pointed_text(game, *language, layout.language_name_offset);
    if (!name) return false;
    out.push_back(Skill{std::move(*name), *level});
    return true;
  });
  if (!skills) return std::nullopt;

  const auto native = native_language(game, layout, person);
  // Being stable, the sort keeps skills of equal level in the order of the game's list.
  std::stable_sort(skills->begin(), skills->end(),
                   [](const Skill& a, const Skill& b) { return a.level > b.level; });

  std::vector<LanguageEntry> out;
  out.reserve(skills->size() + 1);
  // The native language stands first unless the person's own list shows it with a label; listed
  // below every level's code it would otherwise vanish altogether.
  const bool native_labelled =
      native && std::any_of(skills->begin(), skills->end(), [&](const Skill& s) {
        return s.name == *native && level_label(layout, s.level) != nullptr;
      });
  // The native language gets the label of the highest code, the last in the table. If the person's
  // own list also holds it below every code, the loop that follows drops that entry, so it is not
  // shown twice.
  if (native && !native_labelled && !layout.language_levels.empty()) {
    out.push_back(LanguageEntry{*native, std::string(layout.language_levels.back().label)});
  }
  for (Skill& skill : *skills) {
    // A skill below every code has no label and is left out, without failing the rest.
    const fields::CodeLabel* label = level_label(layout, skill.level);
    if (label == nullptr) continue;
    out.push_back(LanguageEntry{std::move(skill.name), std::string(label->label)});
  }
  return out;
}

}  // namespace velquor::person
