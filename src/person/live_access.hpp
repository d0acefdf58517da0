#pragma once
// Readers of one field live from game memory, following a record's chain of sub-record pointers.
// They run on the worker thread; like the image readers they report no error: an unreadable link,
// an implausible pointer or a field the release lacks all give an absent value.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "fields/schema.hpp"
#include "game_identity/attached_game.hpp"

namespace velquor::person {

// Maps an offset of the entity's plain record layout to the offset in the game object (players
// move offsets past their player-coach block; clubs and staff use the identity). An empty mapping
// is the identity.
using OffsetMapping = std::function<std::uint64_t(std::uint64_t)>;

inline std::uint64_t identity_offset(std::uint64_t offset) { return offset; }

// The address of the sub-record of relation `name` of the record at `record_address`, following
// the relation's parents to the record. Only the first relation of that name is used.
std::optional<std::uint64_t> resolve_field_address(const game_identity::AttachedGame& game,
                                                   std::uint64_t record_address,
                                                   std::string_view name,
                                                   std::span<const fields::RelationDef> relations,
                                                   const OffsetMapping& mapping);

// The text of a Relation field of kind Text (the club name, nationality or birthplace of a person).
std::optional<std::string> read_text_by_key(const game_identity::AttachedGame& game,
                                            std::uint64_t record_address, std::string_view key,
                                            std::span<const fields::RelationDef> relations,
                                            const OffsetMapping& mapping);

// A club's sub-record; "finance" only when the object is of the full-finance class, since a
// reduced finance object has none of the catalogue's finance fields.
std::optional<std::uint64_t> resolve_relation(const game_identity::AttachedGame& game,
                                              std::uint64_t club_address, std::string_view name);

// A club field read live at its own width (see live_read_width), widened to 32 bits; none for a
// kind that is not a plain number.
std::optional<std::uint32_t> read_game_u32_by_key(const game_identity::AttachedGame& game,
                                                  std::uint64_t club_address, std::string_view key);

// The bytes read_game_u32_by_key reads for a field: 1, 2 or 4, or 0 when it reads none.
std::size_t live_read_width(const fields::FieldDef& def);

}  // namespace velquor::person
