#pragma once
// The contract tab's decisions: squad status codes, the transfer and loan listing edits, and the
// text of a bonus or clause row.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/bytes.hpp"
#include "edit_history/pending_edit.hpp"
#include "fields/details_layouts.hpp"
#include "fields/game_date.hpp"
#include "fields/schema.hpp"
#include "player/player_profile.hpp"

namespace velquor::profile {

struct CodeText {
  std::uint8_t code;
  std::string_view label;
};

// Editable squad statuses, in the combo box's order.
std::span<const CodeText> squad_statuses();
// Shown, never offered.
std::span<const CodeText> read_only_squad_statuses();

// Whether a stored code can be edited; otherwise `squad_status_read_only_text` gives its row.
bool squad_status_editable(std::uint8_t code);
// "Jogador do Elenco (código 6)" or "código 0".
std::string squad_status_read_only_text(std::uint8_t code);

// Where the three listing bytes lie in the contract sub-record, when all three are fields of the
// "contract" relation and the flags byte is inside the image.
struct ListingFields {
  std::size_t date = 0;
  std::size_t flags = 0;
  std::size_t code = 0;
};
std::optional<ListingFields> listing_fields(const fields::ReleaseSchema& schema, ByteView contract);

// The word an unlisted player's listing date holds (1 January 1900).
inline constexpr std::uint32_t kNoListingDate = 0x076C0001u;

// Lists or unlists the player for transfer: one write from the date through the code, with the
// new bytes put into the contract image. None when the layout is not date < flags < code, the
// code lies outside the image, or the state does not change.
std::optional<edit_history::PendingEdit> transfer_listing_edit(const ListingFields& at,
                                                               Bytes& contract,
                                                               std::uint64_t contract_address,
                                                               fields::GameDate today,
                                                               bool listed);

// Sets or clears bit 1 of the flags byte; none when nothing changes.
std::optional<edit_history::PendingEdit> loan_listing_edit(const ListingFields& at,
                                                           Bytes& contract,
                                                           std::uint64_t contract_address,
                                                           bool available);

// What a bonus or clause row shows. A bonus is edited as money; the others are value rows.
enum class ClauseShape : std::uint8_t { Bonus, Percent, Years, Other };
struct ClauseRow {
  std::string label;
  ClauseShape shape = ClauseShape::Other;
  std::string value;  // empty for a bonus
};
ClauseRow clause_row(const player::ContractBonusEntry& entry,
                     const fields::PlayerDetailsLayout& layout);

}  // namespace velquor::profile
