#pragma once
// Every name record the players and staff of a save point to, with its text and how many name
// slots use it. The name editor can only point a person at a record that already exists, so this
// list is what its picker searches. Built on the worker thread, then shared read-only.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game_identity/attached_game.hpp"

namespace velquor::person {

// One name slot of a person record: its catalogue key and the label the pages give it.
struct NameSlot {
  std::string_view key;
  std::string_view label;
};

inline constexpr std::array<NameSlot, 3> PLAYER_NAME_SLOTS = {{
    {"p_name_first_sub", "Primeiro nome"},
    {"p_name_last_sub", "Sobrenome"},
    {"p_name_common_sub", "Nome popular"},
}};

inline constexpr std::array<NameSlot, 3> STAFF_NAME_SLOTS = {{
    {"s_name_first_sub", "Primeiro nome"},
    {"s_name_last_sub", "Sobrenome"},
    {"s_name_common_sub", "Nome popular"},
}};

struct NameEntry {
  std::string text;           // the name record's text
  std::uint64_t record = 0;   // the name record's address: the value a person's name field holds
  std::uint32_t used_by = 0;  // name slots of players and staff pointing to it
  friend bool operator==(const NameEntry&, const NameEntry&) = default;
};

// The sorted list, shared by reference count between the worker's reply and the interface and
// never changed after it is built.
using ExistingNames = std::shared_ptr<const std::vector<NameEntry>>;

// A save's entity array as the save gate accepted it: the first element's address and the count.
struct EntityArray {
  std::uint64_t begin = 0;
  std::uint64_t count = 0;
};

// Every name record pointed to by a name slot of a player or staff member, unique by record,
// sorted by text (bytewise), then by use (most first), then by address. Nothing when the release
// has no name-record layout, a name key is not mapped, or either array cannot be read; unreadable
// persons, pointers and texts are skipped.
std::optional<std::vector<NameEntry>> load_existing_names(const game_identity::AttachedGame& game,
                                                          EntityArray humans, EntityArray staff);

// The order of the list: a total order, whatever order the records were found in.
bool name_entry_before(const NameEntry& a, const NameEntry& b);

}  // namespace velquor::person
