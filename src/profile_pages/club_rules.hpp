#pragma once
// The decisions of the club page: its tabs, the sub-records a field lives in, the values its
// read-only rows show, and the edits its editable rows make (facilities with their finance
// copies, 32-bit values and money, ticket prices, pitch sizes).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "club/club_profile.hpp"
#include "core/bytes.hpp"
#include "edit_history/pending_edit.hpp"
#include "fields/schema.hpp"

namespace velquor::profile_pages {

enum class ClubTab : std::uint8_t {
  Overview = 0,
  Facilities = 1,
  Finances = 2,
  Stadium = 3,
  ContractPolicy = 4,
};

// "Visão geral", "Instalações", "Finanças", "Estádio", "Política de contratos (teste)".
std::string_view club_tab_label(ClubTab tab);

// A sub-record the page may edit: its image in the profile's copy and its game address.
struct ClubPart {
  Bytes* image = nullptr;
  std::uint64_t address = 0;
};

// The image of "info", "budget", "finance", "stadium" or "senior_team"; none for any other
// name or an absent image.
std::optional<ByteView> club_sub_record(const club::ClubProfile& profile, std::string_view name);

// As club_sub_record with the game address, for "info", "budget", "finance" and "senior_team"
// only (never "stadium"); none unless both image and address are there.
std::optional<ClubPart> club_detail_part(club::ClubProfile& profile, std::string_view name);

// The bytes of a club field's value in its image: the record for Own, the sub-record for
// Relation; none when absent, unmapped or not wholly inside.
std::optional<ByteView> club_value_bytes(const fields::ReleaseSchema& schema,
                                         const club::ClubProfile& profile, std::string_view key,
                                         std::size_t width);
// A read-only row's value: one byte (a ScaledByte on the 1..20 scale), or 16 or 32 bits.
std::optional<std::uint32_t> club_value(const fields::ReleaseSchema& schema,
                                        const club::ClubProfile& profile, std::string_view key,
                                        std::size_t width);

// "Masculino" for 0, "Feminino" for anything else, "Desconhecido" when the byte is not there.
std::string club_gender_text(const fields::ReleaseSchema& schema, const club::ClubProfile& profile);

struct FacilityRow {
  std::string_view label;
  std::string_view key;
};
// The facility rows in the order the tab draws them.
std::span<const FacilityRow> facility_rows();

// Where a facility row's byte lives, when the row can be drawn.
struct FacilitySlot {
  ClubPart part;
  std::uint64_t offset = 0;
  std::uint8_t value = 0;
};
std::optional<FacilitySlot> facility_slot(const fields::ReleaseSchema& schema,
                                          club::ClubProfile& profile, std::string_view key);

// The edits of setting a facility to `new_value` (held to 1..20): none when the stored byte is
// outside 1..20 or unchanged; else the byte itself and, when the catalogue keeps a finance copy
// that differs, the copy too, both in one action group.
std::vector<edit_history::PendingEdit> facility_edits(const fields::ReleaseSchema& schema,
                                                      club::ClubProfile& profile,
                                                      const FacilityRow& row, double new_value);

// The edit of a 32-bit value set to `new_value` (held to 0..4294967295); none when it does not
// fit or does not change. Money change texts show a value whose bits read negative raw.
std::optional<edit_history::PendingEdit> u32_value_edit(std::string_view label, Bytes& image,
                                                        std::uint64_t offset,
                                                        std::uint64_t base, bool money,
                                                        double new_value);

// Whether a stored ticket price can be edited: finite and 0..100000.
bool ticket_price_editable(float price);
// The edit of a ticket price moved by more than 0.001.
std::optional<edit_history::PendingEdit> ticket_price_edit(std::string_view label, Bytes& image,
                                                           std::uint64_t offset,
                                                           std::uint64_t base, double new_value);

// The edit of a pitch size in metres, stored in tenths, held to 300..2000.
std::optional<edit_history::PendingEdit> pitch_edit(std::string_view label, Bytes& image,
                                                    std::uint64_t offset, std::uint64_t base,
                                                    double metres);
// "{} m" with one decimal.
std::string metres_text(double metres);

}  // namespace velquor::profile_pages
