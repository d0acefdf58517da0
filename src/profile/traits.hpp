#pragma once
// The player's traits: 64 named bits of one mask word, their names and groups, and the one edit
// that any number of check-box changes in a frame become.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/bytes.hpp"
#include "edit_history/pending_edit.hpp"
#include "fields/schema.hpp"

namespace velquor::profile {

// Trait n (1..64) is bit n - 1 of the mask.
extern const std::array<std::string_view, 64> TRAIT_NAMES;

// The name of trait n, "PPM desconhecida" outside 1..64.
std::string_view trait_name(std::uint8_t n);

// The names of the set bits, lowest first, joined with ", "; "Nenhum" for an empty mask.
std::string traits_text(std::uint64_t mask);

struct TraitGroup {
  std::string_view title;
  std::span<const std::uint8_t> traits;
};

// Four columns of groups in drawing order. Traits 49, 50 and 54 are in none.
std::span<const TraitGroup> trait_column(std::size_t column);
inline constexpr std::size_t kTraitColumns = 4;

// Group columns side by side for the available width: 4, 2 or 1.
std::size_t trait_columns_for_width(float width);

// The mask is eight bytes at the field's offset whatever width the catalogue lists for it; the
// offset when that field is an own field whose eight bytes lie inside the record.
std::optional<std::size_t> traits_offset(const fields::ReleaseSchema& schema, ByteView record);

// The mask write for old -> new: the new mask goes into the record and the edit names the traits
// added and removed. None when the masks are equal, the field is unusable, the record no longer
// holds `old_mask`, or the address would overflow.
std::optional<edit_history::PendingEdit> traits_edit(const fields::ReleaseSchema& schema,
                                                     Bytes& record, std::uint64_t record_address,
                                                     std::uint64_t old_mask,
                                                     std::uint64_t new_mask);

}  // namespace velquor::profile
