#pragma once
// The name picker's decisions: which existing name records match a typed text and in what order,
// and the one pointer write a choice becomes. A person can only be pointed at a name record the
// save already holds; the picker never creates one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/bytes.hpp"
#include "core/result.hpp"
#include "edit_history/pending_edit.hpp"
#include "fields/schema.hpp"
#include "person/existing_names.hpp"

namespace velquor::profile {

// 0: the lower-cased text equals the query, 1: begins with it, 2: contains it; none otherwise.
// The query is already trimmed and lower-cased.
std::optional<std::uint8_t> name_match_rank(std::string_view text, std::string_view query);

// Up to `limit` entries matching the query (trimmed, lower-cased), by rank, then most used, then
// text (bytewise), table order breaking the remaining ties; a text already listed is not listed
// again. An empty or blank query matches nothing.
std::vector<const person::NameEntry*> filter_existing_names(
    std::span<const person::NameEntry> entries, std::string_view query, std::size_t limit);

inline constexpr std::size_t kNameMatchLimit = 12;

// The shown text of a slot's value: "—" for 0, the record's text when the loaded names hold it,
// else "(registro desconhecido)".
std::string name_slot_text(std::uint64_t value, std::span<const person::NameEntry> entries,
                           const std::unordered_map<std::uint64_t, std::size_t>& index);

// A choice may be written only when it is 0 (no popular name) or one of the records loaded for
// this save: after a reload the list a picker showed may name records the game no longer holds.
Result<void> check_name_choice(std::uint64_t record, const person::ExistingNames& names,
                               const std::unordered_map<std::uint64_t, std::size_t>& index);

// Where a slot's 8-byte pointer lies in the image: the offset of its field when the schema maps
// it and all eight bytes lie inside.
std::optional<std::size_t> name_slot_offset(const fields::ReleaseSchema& schema, ByteView image,
                                            std::string_view key);

// The 8-byte pointer write of a choice at the slot's offset, put into the image. None when the
// slot is missing, outside the image, already holds the record, or the address would overflow.
std::optional<edit_history::PendingEdit> name_slot_edit(const fields::ReleaseSchema& schema,
                                                        Bytes& image, std::uint64_t edit_base,
                                                        std::string_view key,
                                                        std::string_view label,
                                                        std::string_view current_text,
                                                        std::uint64_t record,
                                                        std::string_view record_text);

// The slots of `wanted` that the schema maps (not Absent), in order; none at all when the schema
// has no staff details layout, the only release whose name records the worker can read.
std::vector<person::NameSlot> mapped_name_slots(const fields::ReleaseSchema& schema,
                                                std::span<const person::NameSlot> wanted);

}  // namespace velquor::profile
