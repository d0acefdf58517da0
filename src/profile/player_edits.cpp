/*
 * Builds pending edits for injuries, suspensions and reputation, words the absence lines, and
 * shifts finished edits for player-coach records. The injury and suspension edits only describe a
 * write, whereas the reputation edit is also handed the record buffer. Address correction works in
 * place on a finished list, so it belongs after the edits are built and should run once per list.
 */
#include "profile/player_edits.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "edit_history/change_description.hpp"
#include "editors/numeric.hpp"
#include "person/game_structures.hpp"
#include "profile/profile_texts.hpp"

namespace velquor::profile {
namespace {

// An unknown code gives an empty view, which absence_text takes as its cue to show the number.
std::string_view label_of(std::span<const fields::CodeLabel> labels, std::uint64_t code) {
  for (const fields::CodeLabel& entry : labels) {
    if (entry.code == code) return entry.label;
  }
  return {};
}

}  // namespace

std::optional<edit_history::PendingEdit> cure_injury_edit(const player::InjuryEntry& injury,
                                                          std::optional<fields::GameDate> today) {
  if (!today) return std::nullopt;
  const std::uint16_t elapsed = elapsed_days(injury.start.date, *today);
  // Lengths count from the start date, so ending today means storing the elapsed days, not zero.
  if (elapsed >= injury.days) return std::nullopt;
  // With 30 days, 20 light days and 12 elapsed, both values become 12 and the description shows 18
  // full and 8 light days left. A light span already shorter than the elapsed time is kept.
  const std::uint16_t light = std::min(injury.light_days, elapsed);
  edit_history::PendingEdit edit;
  // Both values go out as one write from the address of the days, so the light days must directly
  // follow them, in this order.
  append_le(edit.old_bytes, injury.days);
  append_le(edit.old_bytes, injury.light_days);
  append_le(edit.new_bytes, elapsed);
  append_le(edit.new_bytes, light);
  edit.text = fmt::format("Curar lesão: {}", injury.name);
  const unsigned light_left = injury.light_days >= elapsed ? unsigned{injury.light_days} - elapsed
                                                           : 0u;
  edit.change = edit_history::describe_change_text_mixed(
      edit.text,
      fmt::format("{} dias completos / {} leves restantes", unsigned{injury.days} - elapsed,
                  light_left),
      "0 dias completos / 0 leves restantes");
  edit.address = injury.days_address;
  return edit;
}

std::optional<edit_history::PendingEdit> cancel_suspension_edit(
    const player::AbsenceEntry& absence, std::optional<fields::GameDate> today) {
  if (absence.days == kOpenEnded || !today) return std::nullopt;
  const std::uint16_t elapsed = elapsed_days(absence.start.date, *today);
  // The strict shortening rule also keeps the subtraction below from going under zero.
  if (elapsed >= absence.days) return std::nullopt;
  edit_history::PendingEdit edit;
  append_le(edit.old_bytes, absence.days);
  append_le(edit.new_bytes, elapsed);
  edit.text = "Cancelar suspensão";
  edit.change = edit_history::describe_change_strs_mixed(
      "Suspensão", fmt::format("{} dias restantes", unsigned{absence.days} - elapsed),
      "0 dias restantes");
  edit.address = absence.days_address;
  return edit;
}

bool is_suspension(const player::AbsenceEntry& absence,
                   const fields::PlayerDetailsLayout& layout) {
  return absence.kind == layout.suspension_code;
}

std::string absence_text(const player::AbsenceEntry& absence,
                         const fields::PlayerDetailsLayout& layout) {
  const bool open = absence.days == kOpenEnded;
  // For an open-ended absence this date is computed from the marker value and carries no meaning;
  // the branches below leave it out.
  const fields::GameDate end = date_after(absence.start.date, absence.days);
  const std::string start_text = fields::format_game_date(absence.start.date);
  const std::string end_text = fields::format_game_date(end);
  // The suspension and holiday codes are tested before the label table, so their fixed wording
  // wins over any label there.
  if (absence.kind == layout.suspension_code) {
    return open ? std::string("Suspenso (sem data)")
                : fmt::format("Suspenso de {} até {}", start_text, end_text);
  }
  if (absence.kind == layout.holiday_code) {
    return open ? std::string("De férias (sem data)") : fmt::format("De férias até {}", end_text);
  }
  std::string reason(label_of(layout.absence_kinds, absence.kind));
  if (reason.empty()) reason = fmt::format("Indisponível (código {})", unsigned{absence.kind});
  return open ? fmt::format("{} (sem data)", reason)
              : fmt::format("{} de {} até {}", reason, start_text, end_text);
}

std::optional<edit_history::PendingEdit> reputation_edit(const fields::ReleaseSchema& schema,
                                                         Bytes& record,
                                                         std::uint64_t record_address,
                                                         std::string_view key,
                                                         std::uint32_t value) {
  const fields::FieldDef* def = fields::find_field(schema, key);
  // Only a field stored in the record itself can be edited through this buffer and address.
  if (def == nullptr || def->location != fields::FieldLocation::Own) return std::nullopt;
  return editors::u16_edit(*def, record, kReputationMax, record_address, value);
}

void correct_player_coach_targets(const fields::ReleaseSchema& schema,
                                  std::uint64_t record_address, std::uint64_t insert,
                                  std::vector<edit_history::PendingEdit>& edits) {
  if (insert == 0) return;
  for (edit_history::PendingEdit& edit : edits) {
    if (edit.address < record_address) continue;
    const std::uint64_t d = edit.address - record_address;
    // Edits before the record or past its player part keep their address, so a mixed list can be
    // passed.
    if (d >= schema.player_record_size) continue;
    // An edit at offset 600, past the insert point, with 64 inserted bytes ends up at offset 664.
    const std::uint64_t moved = person::translate_player_offset(schema, d, insert);
    if (moved - d > UINT64_MAX - edit.address) continue;
    edit.address = record_address + moved;
  }
}

}  // namespace velquor::profile
