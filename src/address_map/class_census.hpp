#pragma once
// The virtual tables of the three game classes the record readers treat specially, found by a
// census once the scan has its arrays: objects are sampled, grouped by the class their first word
// points to, and the one class whose objects read correctly under the special treatment is
// chosen. Runs inside the scan with the scan's arrays installed and the class addresses at 0.

#include <cstdint>
#include <span>
#include <string_view>

#include "core/result.hpp"
#include "fields/schema.hpp"
#include "address_map/array_sampling.hpp"
#include "game_identity/attached_game.hpp"

namespace velquor::address_map {

// Objects sampled by a census.
inline constexpr std::uint64_t kCensusSampleCap = 4'096;
// The last staff objects, where the user's own managers live, are always sampled.
inline constexpr std::uint64_t kHumanManagerTail = 16;

enum class PersonClassKind : std::uint8_t { PlayerCoach, HumanManager };

// "player-coach" or "human-manager".
std::string_view person_class_label(PersonClassKind kind);

// One sampled object of a person class.
struct ClassSample {
  std::uint64_t position = 0;
  std::uint64_t object = 0;
  friend bool operator==(const ClassSample&, const ClassSample&) = default;
};

// Whether a money word of a finance object looks like an amount of that kind (neither a date, nor
// a float, nor beyond two thousand million for the integer kinds; a price from 0 to 10,000 for a
// ticket price).
bool money_word_plausible(std::uint32_t word, fields::ValueKind kind);

// The class RVA of the clubs' full finance objects. Errors: "no mapped finance money fields",
// "no qualifying candidate", "multiple qualifying RVAs". Both censuses lend the game's process
// handle to a read-ahead cache while they run (process/read_cache.hpp).
Result<std::uint64_t> find_finance_class(game_identity::AttachedGame& game,
                                         std::uint64_t clubs_begin, std::uint64_t clubs_count,
                                         Notes& notes);

// The class RVA of the player-coach or human-manager objects of the array. The game's class
// address of that kind is set only while a class is scored and is 0 again on return. Errors: "no
// qualifying candidate", "multiple qualifying RVAs".
Result<std::uint64_t> find_person_class(game_identity::AttachedGame& game, std::uint64_t begin,
                                        std::uint64_t count, PersonClassKind kind, Notes& notes);

// How many of the samples pass the identity test when read as players (player-coach) or staff
// (human-manager) under the map installed now.
std::uint64_t score_person_samples(const game_identity::AttachedGame& game, PersonClassKind kind,
                                   std::span<const ClassSample> samples);

}  // namespace velquor::address_map
