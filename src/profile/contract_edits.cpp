/*
 * Labels squad status codes, builds the edits that list a player for sale or loan, and words
 * clause rows. For a listing, listing_fields takes the offsets from the schema; the edit functions
 * check them against the contract image, change that image in place and return a PendingEdit with
 * the old bytes, the new bytes and the game address. A refused edit leaves the image untouched.
 */
#include "profile/contract_edits.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "edit_history/change_description.hpp"

namespace velquor::profile {
namespace {

// squad_status_editable searches this table, so adding a row also makes its code editable.
constexpr CodeText kSquadStatuses[] = {
    {1, "Craque"},
    {2, "Jogador Importante"},
    {3, "Titular Absoluto"},
    {4, "Jogador do Elenco"},
    {5, "Reserva de Impacto"},
    {7, "Jogador Marginal"},
    {9, "Reserva de Emergência"},
    {10, "Promessa em Ascensão"},
    {11, "Promessa Futura"},
    {12, "Grande Promessa"},
    {13, "Jovem"},
    {14, "Regular"},
    {15, "Goleiro Titular"},
    {16, "Goleiro de Copa"},
    {17, "Goleiro da Copa Nacional"},
    {18, "Goleiro da Copa Continental"},
    {20, "Reserva"},
    {22, "Dispensável"},
};

// Some labels repeat an editable one under another code, such as 6 here and 4 above; showing the
// code beside the label keeps them apart.
constexpr CodeText kReadOnlySquadStatuses[] = {
    {6, "Jogador do Elenco"},  {8, "Jogador Marginal"},   {19, "Goleiro de Copa"},
    {21, "Reserva de Emergência"}, {23, "Requer Observação"}, {24, "Emprestado"},
};

// A key that exists outside the contract relation counts as absent, because its offset would not
// refer to the contract image.
const fields::FieldDef* contract_field(const fields::ReleaseSchema& schema, std::string_view key) {
  const fields::FieldDef* def = fields::find_field(schema, key);
  if (def == nullptr || def->location != fields::FieldLocation::Relation ||
      def->relation != "contract") {
    return nullptr;
  }
  return def;
}

template <class T>
bool contains_code(std::span<const T> codes, std::uint8_t code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

std::span<const CodeText> squad_statuses() { return kSquadStatuses; }
std::span<const CodeText> read_only_squad_statuses() { return kReadOnlySquadStatuses; }

bool squad_status_editable(std::uint8_t code) {
  return std::any_of(std::begin(kSquadStatuses), std::end(kSquadStatuses),
                     [code](const CodeText& s) { return s.code == code; });
}

std::string squad_status_read_only_text(std::uint8_t code) {
  for (const CodeText& s : kReadOnlySquadStatuses) {
    if (s.code == code) return fmt::format("{} (código {})", s.label, unsigned{code});
  }
  return fmt::format("código {}", unsigned{code});
}

std::optional<ListingFields> listing_fields(const fields::ReleaseSchema& schema,
                                            ByteView contract) {
  const fields::FieldDef* flags = contract_field(schema, "p_list_flags");
  const fields::FieldDef* date = contract_field(schema, "p_list_date");
  const fields::FieldDef* code = contract_field(schema, "p_list_code");
  if (flags == nullptr || date == nullptr || code == nullptr) return std::nullopt;
  // The flags offset is all that loan_listing_edit needs inside the image; transfer_listing_edit
  // checks the code offset itself.
  if (flags->offset >= contract.size()) return std::nullopt;
  return ListingFields{static_cast<std::size_t>(date->offset),
                       static_cast<std::size_t>(flags->offset),
                       static_cast<std::size_t>(code->offset)};
}

std::optional<edit_history::PendingEdit> transfer_listing_edit(const ListingFields& at,
                                                               Bytes& contract,
                                                               std::uint64_t contract_address,
                                                               fields::GameDate today,
                                                               bool listed) {
  // The date fills four bytes, so flags may start at date + 4 at the earliest. The first test
  // keeps that sum from wrapping, and the order makes the subtractions below valid.
  if (at.date > SIZE_MAX - 4 || at.date + 4 > at.flags || at.flags >= at.code) return std::nullopt;
  if (at.code >= contract.size()) return std::nullopt;
  if (contract_address > UINT64_MAX - at.date) return std::nullopt;
  const bool was_listed = (contract[at.flags] & 0x01u) != 0;
  if (was_listed == listed) return std::nullopt;

  edit_history::PendingEdit edit;
  // Runs through the code byte, hence the + 1. With date 16, flags 20 and code 22 it holds 7
  // bytes, with flags at index 4 and code at index 6; bytes between the fields are written back
  // unchanged.
  edit.old_bytes.assign(contract.begin() + static_cast<std::ptrdiff_t>(at.date),
                        contract.begin() + static_cast<std::ptrdiff_t>(at.code) + 1);
  Bytes fresh = edit.old_bytes;
  // Year in the high half, day of the year in the low half: day 10 of 2025 gives 0x07E9000A.
  const std::uint32_t word =
      listed ? (std::uint32_t{today.year} << 16) | today.day_of_year : kNoListingDate;
  store_le(fresh.data(), word);
  std::uint8_t& flags = fresh[at.flags - at.date];
  // Changes bit 0 alone, so the loan bit that loan_listing_edit sets survives.
  flags = static_cast<std::uint8_t>(listed ? (flags | 0x01u) : (flags & ~0x01u));
  fresh[at.code - at.date] = listed ? 5 : 0;
  // Must come before the move below, which gives up the contents of fresh.
  std::copy(fresh.begin(), fresh.end(), contract.begin() + static_cast<std::ptrdiff_t>(at.date));
  edit.new_bytes = std::move(fresh);
  edit.text = fmt::format("À venda: {}", listed ? "true" : "false");
  edit.change = edit_history::describe_change_bool("À venda", was_listed, listed);
  edit.address = contract_address + at.date;
  return edit;
}

std::optional<edit_history::PendingEdit> loan_listing_edit(const ListingFields& at,
                                                           Bytes& contract,
                                                           std::uint64_t contract_address,
                                                           bool available) {
  if (at.flags >= contract.size() || contract_address > UINT64_MAX - at.flags) return std::nullopt;
  const std::uint8_t old = contract[at.flags];
  const bool was = (old & 0x02u) != 0;
  if (was == available) return std::nullopt;
  // An old byte of 0x05 becomes 0x07 when available, and clearing bit 1 turns 0x07 back into 0x05.
  const auto fresh = static_cast<std::uint8_t>(available ? (old | 0x02u) : (old & ~0x02u));
  contract[at.flags] = fresh;
  edit_history::PendingEdit edit;
  edit.old_bytes = {old};
  edit.new_bytes = {fresh};
  edit.text = fmt::format("Disponível para empréstimo: {}", available ? "true" : "false");
  edit.change = edit_history::describe_change_bool("Disponível para empréstimo", was, available);
  edit.address = contract_address + at.flags;
  return edit;
}

ClauseRow clause_row(const player::ContractBonusEntry& entry,
                     const fields::PlayerDetailsLayout& layout) {
  ClauseRow row;
  for (const fields::CodeLabel& label : layout.clause_labels) {
    // The loop does not stop at a match, so the last label wins when a code is listed twice.
    if (label.code == entry.code) row.label = std::string(label.label);
  }
  if (row.label.empty()) row.label = fmt::format("Tipo de cláusula 0x{:02X}", unsigned{entry.code});
  // The order matters for a code present in several lists: bonus wins over relegation, and
  // relegation over extension.
  if (contains_code(layout.bonus_codes, entry.code)) {
    row.shape = ClauseShape::Bonus;
  } else if (contains_code(layout.relegation_clause_codes, entry.code)) {
    row.shape = ClauseShape::Percent;
    row.value = fmt::format("{}%", entry.second_value);
  } else if (contains_code(layout.extension_clause_codes, entry.code)) {
    row.shape = ClauseShape::Years;
    row.value = fmt::format("{} {}", entry.second_value, entry.second_value == 1 ? "year" : "years");
  } else {
    row.shape = ClauseShape::Other;
    // Shown as signed, so a stored 0xFFFFFFFF reads as -1.
    row.value = fmt::format("valor={}, quantia={}", static_cast<std::int32_t>(entry.value),
                            entry.second_value);
  }
  return row;
}

}  // namespace velquor::profile
