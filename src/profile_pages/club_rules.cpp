/*
 * Resolves club fields to bytes in the profile's copy, decodes them for display and turns new
 * values into pending edits. A catalogue key gives a field; its location selects either the club's
 * own record or a named sub-record, and the offset is checked against that image before it is
 * used. The edit functions share one pattern: load the old value, refuse an unusable or unchanged
 * one, write the new one into the image, and return old bytes, new bytes, texts and the address
 * base + offset. The image is therefore already changed when the caller receives the edit, and
 * passing that edit on is the caller's job.
 */
#include "profile_pages/club_rules.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include <fmt/format.h>

#include "edit_history/change_description.hpp"
#include "money/money.hpp"
#include "money/number_text.hpp"

namespace velquor::profile_pages {

namespace {

using edit_history::PendingEdit;
using fields::FieldDef;
using fields::FieldLocation;

// The key does more than find the byte: facility_edits appends "_fin" to it to find the finance
// copy and also puts it in the action group's id.
constexpr std::array<FacilityRow, 6> kFacilityRows{{
    {"Treinamento", "c_training"},
    {"Estrutura da Base", "c_youth_fac"},
    {"Evolução da Base", "c_youth_improve"},
    {"Formação na Base", "c_youth_coach"},
    {"Captação da Base", "c_youth_recruit"},
    {"Corporativas", "c_corporate"},
}};

// The view does not own its bytes; it holds only as long as the profile's image is neither
// replaced nor resized.
std::optional<ByteView> image_of(const std::optional<Bytes>& image) {
  if (!image) return std::nullopt;
  return ByteView(*image);
}

// The pointer leads into the profile's own image, so a write through the part changes the profile
// that was passed in.
std::optional<ClubPart> part_of(std::optional<Bytes>& image, std::optional<std::uint64_t> address) {
  if (!image || !address) return std::nullopt;
  return ClubPart{&*image, *address};
}

// Comparing the offset first avoids both a wrapping sum and a wrapping subtraction. With size 10
// and offset 8, width 2 fits and width 3 does not.
bool fits(std::size_t size, std::uint64_t offset, std::size_t width) {
  return offset <= size && size - offset >= width;
}

// Lowest byte first, so 300 at width 2 becomes 2C 01. The width must not exceed 4, because
// shifting a 32-bit value by 32 or more is undefined.
Bytes le_bytes(std::uint32_t value, std::size_t width) {
  Bytes out;
  for (std::size_t i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  return out;
}

// The byte of a Relation field whose sub-record resolves and which lies inside it.
std::optional<FacilitySlot> relation_byte(const fields::ReleaseSchema& schema,
                                          club::ClubProfile& profile, std::string_view key) {
  const FieldDef* def = fields::find_field(schema, key);
  if (def == nullptr || def->location != FieldLocation::Relation) return std::nullopt;
  const auto part = club_detail_part(profile, def->relation);
  if (!part || !fits(part->image->size(), def->offset, 1)) return std::nullopt;
  // The value is a snapshot taken at lookup; a later write through the part does not update it.
  return FacilitySlot{*part, def->offset, (*part->image)[def->offset]};
}

}  // namespace

std::string_view club_tab_label(ClubTab tab) {
  switch (tab) {
    case ClubTab::Overview: return "Visão geral";
    case ClubTab::Facilities: return "Instalações";
    case ClubTab::Finances: return "Finanças";
    case ClubTab::Stadium: return "Estádio";
    case ClubTab::ContractPolicy: return "Política de contratos (teste)";
  }
  // Reached only by a number cast to ClubTab that matches no enumerator; it gets the label of the
  // first tab.
  return "Visão geral";
}

std::optional<ByteView> club_sub_record(const club::ClubProfile& profile, std::string_view name) {
  if (name == "info") return image_of(profile.info);
  if (name == "budget") return image_of(profile.budget);
  if (name == "finance") return image_of(profile.finance);
  if (name == "stadium") return image_of(profile.stadium);
  if (name == "senior_team") return image_of(profile.senior_team);
  return std::nullopt;
}

// Leaving "stadium" out here means relation_byte finds no slot for a field stored there, although
// club_value can still show it.
std::optional<ClubPart> club_detail_part(club::ClubProfile& profile, std::string_view name) {
  if (name == "info") return part_of(profile.info, profile.info_address);
  if (name == "budget") return part_of(profile.budget, profile.budget_address);
  if (name == "finance") return part_of(profile.finance, profile.finance_address);
  if (name == "senior_team") return part_of(profile.senior_team, profile.senior_team_address);
  return std::nullopt;
}

std::optional<ByteView> club_value_bytes(const fields::ReleaseSchema& schema,
                                         const club::ClubProfile& profile, std::string_view key,
                                         std::size_t width) {
  const FieldDef* def = fields::find_field(schema, key);
  if (def == nullptr) return std::nullopt;
  // Stays empty for any location other than Own and Relation, which the check below turns into no
  // value.
  std::optional<ByteView> image;
  if (def->location == FieldLocation::Own) image = ByteView(profile.record);
  if (def->location == FieldLocation::Relation) image = club_sub_record(profile, def->relation);
  if (!image || !fits(image->size(), def->offset, width)) return std::nullopt;
  return image->subspan(def->offset, width);
}

std::optional<std::uint32_t> club_value(const fields::ReleaseSchema& schema,
                                        const club::ClubProfile& profile, std::string_view key,
                                        std::size_t width) {
  const auto bytes = club_value_bytes(schema, profile, key, width);
  if (!bytes) return std::nullopt;
  std::uint32_t value = 0;
  // Assembles the bytes lowest first. As in le_bytes, a width above 4 would shift too far.
  for (std::size_t i = 0; i < width; ++i) value |= static_cast<std::uint32_t>((*bytes)[i]) << (8 * i);
  // Adding 2 before dividing by 5 rounds to the nearest step: 72 gives 14 and 73 gives 15. The
  // lookup needs no null check because club_value_bytes has already found the same key.
  if (width == 1 && fields::find_field(schema, key)->kind == fields::ValueKind::ScaledByte) {
    value = (value + 2) / 5;
  }
  return value;
}

std::string club_gender_text(const fields::ReleaseSchema& schema, const club::ClubProfile& profile) {
  const FieldDef* def = fields::find_field(schema, "c_gender");
  // The bounds check has to come before the read, so that a short record gives the unknown text.
  if (def == nullptr || def->location == FieldLocation::Absent ||
      def->offset >= profile.record.size()) {
    return "Desconhecido";
  }
  return profile.record[def->offset] == 0 ? "Masculino" : "Feminino";
}

std::span<const FacilityRow> facility_rows() { return kFacilityRows; }

std::optional<FacilitySlot> facility_slot(const fields::ReleaseSchema& schema,
                                          club::ClubProfile& profile, std::string_view key) {
  return relation_byte(schema, profile, key);
}

std::vector<PendingEdit> facility_edits(const fields::ReleaseSchema& schema,
                                        club::ClubProfile& profile, const FacilityRow& row,
                                        double new_value) {
  std::vector<PendingEdit> edits;
  const auto slot = facility_slot(schema, profile, row.key);
  // A stored byte outside 1..20 is left alone, whatever new value is asked for.
  if (!slot || slot->value < 1 || slot->value > 20) return edits;
  const auto n = money::whole_number_in<std::uint8_t>(new_value, 1, 20);
  const std::uint8_t v = slot->value;
  if (!n || *n == v) return edits;
  (*slot->part.image)[slot->offset] = *n;
  // The old byte comes from v, which was copied before the write above; reading the image at this
  // point would give the new value.
  edits.push_back(PendingEdit{{v}, {*n}, fmt::format("{}: {} → {}", row.label, v, *n),
                              edit_history::describe_change_u8_str(row.label, v, *n),
                              slot->part.address + slot->offset});

  // For "c_training" this looks up "c_training_fin". A catalogue without that key, or a copy that
  // already holds the new value, leaves a single edit with no group. The copy's old value is not
  // held to 1..20, so any differing byte is brought into line.
  const auto copy = relation_byte(schema, profile, fmt::format("{}_fin", row.key));
  if (copy && copy->value != *n) {
    const std::uint8_t m = copy->value;
    (*copy->part.image)[copy->offset] = *n;
    const std::string copy_label = fmt::format("{} (cópia das finanças)", row.label);
    edits.push_back(PendingEdit{{m}, {*n}, fmt::format("{}: {} → {}", copy_label, m, *n),
                                edit_history::describe_change_u8(copy_label, m, *n),
                                copy->part.address + copy->offset});
    // Taken only after the last push_back, since growth of the vector would leave the reference
    // dangling.
    const edit_history::ChangeDescription& first = *edits.front().change;
    // The id joins the club's address and the row key, so the same row of two clubs gives
    // different groups. Label and values come from the main byte, so the copy's own previous value
    // does not appear in the group.
    const edit_history::ActionGroup group{
        fmt::format("facility:{:x}:{}", profile.address, row.key), first.label, first.before,
        first.after};
    for (PendingEdit& edit : edits) edit.change->group = group;
  }
  return edits;
}

std::optional<PendingEdit> u32_value_edit(std::string_view label, Bytes& image,
                                          std::uint64_t offset, std::uint64_t base, bool money,
                                          double new_value) {
  const auto v = load_le<std::uint32_t>(image, offset);
  if (!v) return std::nullopt;
  // A double holds every 32-bit integer exactly, so large values lose nothing on the way in.
  const auto n = money::whole_number_in<std::uint32_t>(new_value, 0, 0xFFFFFFFFu);
  if (!n || *n == *v) return std::nullopt;
  store_le(image.data() + offset, *n);
  // Applied to the old and the new value separately, so one side can be raw while the other is
  // formatted. For money the raw form starts at 2147483648, where the top bit is set.
  const auto text_of = [&](std::uint32_t value) {
    if (!money) return money::group_thousands(value);
    if (static_cast<std::int32_t>(value) < 0) {
      return fmt::format("u32 bruto {} (0x{:08X}; sinal não verificado)", value, value);
    }
    return money::field_money_text_u32(label, value);
  };
  // The short text shows both numbers as plain decimals even for money; only the change
  // description uses text_of.
  return PendingEdit{le_bytes(*v, 4), le_bytes(*n, 4), fmt::format("{}: {} → {}", label, *v, *n),
                     edit_history::describe_change_strings(label, text_of(*v), text_of(*n)),
                     base + offset};
}

// The limits match the clamp in ticket_price_edit, so a price written there remains editable
// afterwards.
bool ticket_price_editable(float price) {
  return std::isfinite(price) && price >= 0.0f && price <= 100000.0f;
}

std::optional<PendingEdit> ticket_price_edit(std::string_view label, Bytes& image,
                                             std::uint64_t offset, std::uint64_t base,
                                             double new_value) {
  const auto bits = load_le<std::uint32_t>(image, offset);
  // A NaN would pass through the clamp, fail the "too small a change" comparison and be stored, so
  // it has to be stopped here.
  if (!bits || !std::isfinite(new_value)) return std::nullopt;
  const float p = std::bit_cast<float>(*bits);
  if (!ticket_price_editable(p)) return std::nullopt;
  // Clamping happens before narrowing to float, so an entry of 250000 is stored as 100000.
  const float q = static_cast<float>(std::clamp(new_value, 0.0, 100000.0));
  // The tolerance absorbs float rounding: moving 25 to 25.0005 makes no edit.
  if (std::fabs(static_cast<double>(q) - static_cast<double>(p)) <= 0.001) return std::nullopt;
  const std::uint32_t new_bits = std::bit_cast<std::uint32_t>(q);
  store_le(image.data() + offset, new_bits);
  // The short text rounds to whole units, so 25 to 25.4 reads "25 → 25", while the bytes carry the
  // exact floats.
  return PendingEdit{le_bytes(*bits, 4), le_bytes(new_bits, 4),
                     fmt::format("{}: {:.0f} → {:.0f}", label, p, q),
                     edit_history::describe_change_strings(
                         label, money::field_money_text_f32(label, p),
                         money::field_money_text_f32(label, q)),
                     base + offset};
}

std::string metres_text(double metres) { return fmt::format("{} m", money::decimal_text(metres, 1)); }

std::optional<PendingEdit> pitch_edit(std::string_view label, Bytes& image, std::uint64_t offset,
                                      std::uint64_t base, double metres) {
  const auto u = load_le<std::uint16_t>(image, offset);
  if (!u) return std::nullopt;
  // The limits are in tenths, so 105 metres becomes 1050 and the range is 30 to 200 metres. The
  // old size is not checked against it, so a stored value outside the range can still be replaced.
  const auto n = money::whole_number_in<std::uint16_t>(metres * 10.0, 300, 2000);
  if (!n || *n == *u) return std::nullopt;
  store_le(image.data() + offset, *n);
  // Both texts are computed from the stored tenths rather than from the input, so they show what
  // the bytes really hold.
  const std::string before = metres_text(*u / 10.0);
  const std::string after = metres_text(*n / 10.0);
  return PendingEdit{le_bytes(*u, 2), le_bytes(*n, 2),
                     fmt::format("{}: {} → {}", label, before, after),
                     edit_history::describe_change_strings(label, before, after), base + offset};
}

}  // namespace velquor::profile_pages
