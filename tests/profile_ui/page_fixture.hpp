#pragma once
// Profiles with every part the page draws filled in, and the headless frame that draws them.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "core/bytes.hpp"
#include "player/player_profile.hpp"
#include "game_identity/builds.hpp"
#include "shell/shell_types.hpp"
#include "shell/ui_store.hpp"
#include "ui/headless_ui.hpp"

namespace velquor::profile_ui::testing {

inline void put_u16(player::PlayerProfile& p, std::string_view key, std::uint16_t v) {
  const fields::FieldDef* def = fields::find_field(*p.schema(), key);
  if (def != nullptr && def->location == fields::FieldLocation::Own &&
      def->offset + 2 <= p.record.size()) {
    store_le(p.record.data() + def->offset, v);
  }
}

// A player of the build with a contract, a game date, a birth date, abilities and one entry in
// each detail list. A player-coach gets the release's inserted block size.
inline player::PlayerProfile full_player(std::string_view build_name, bool coach) {
  player::PlayerProfile p;
  p.build.recorded = game_identity::recorded_build_named(build_name);
  const fields::ReleaseSchema& schema = *p.build.recorded->schema;
  p.address = 0x20000000;
  p.player_coach_extra = coach ? schema.player_coach_insert_size : 0;
  p.record = Bytes(static_cast<std::size_t>(schema.player_record_size), 0);
  p.name = "Jogador de Teste";
  p.club_name = "Clube A";
  p.club_address = 0x300000;
  p.nationality = "Brasil";
  p.birthplace = "Recife";
  p.languages = std::vector<person::LanguageEntry>{{"Português", "Fluente"}};
  p.contract_address = 0x21000000;
  p.contract = Bytes(196, 0);
  p.game_date = player::ProfileDate{1, (2027u << 16) | 200u, 2027, 200};
  put_u16(p, "p_ca", 100);
  put_u16(p, "p_pa", 150);
  if (const auto* dob = fields::find_field(schema, "p_dob")) {
    store_le(p.record.data() + dob->offset, std::uint16_t{100});
    store_le(p.record.data() + dob->offset + 2, std::uint16_t{2000});
  }
  player::InjuryEntry injury;
  injury.name = "Entorse";
  injury.address = 0x22000000;
  injury.start = player::RawDate::of((2027u << 16) | 190u);
  injury.days_address = 0x22000028;
  injury.days = 30;
  injury.light_days = 20;
  p.injuries = player::DetailList<player::InjuryEntry>::of(std::vector{injury});
  player::AbsenceEntry absence;
  absence.address = 0x22001000;
  absence.start = player::RawDate::of((2027u << 16) | 199u);
  absence.days_address = 0x22001016;
  absence.days = 3;
  absence.kind = 25;
  p.absences = player::DetailList<player::AbsenceEntry>::of(std::vector{absence});
  player::RelationEntry club{"Clube B", 0x22002000, 0x400000, 1, 3, 7, 9};
  player::RelationEntry nation{"Portugal", 0x22002010, 0x500000, 8, 9, 0, 0};
  p.relations = player::DetailList<player::RelationEntry>::of(std::vector{club, nation});
  player::ContractBonusEntry bonus{0x22003000, 0x22003000, 5000, 0, 33};
  player::ContractBonusEntry other{0x22003008, 0x22003008, 1, 2, 7};
  p.bonuses = player::DetailList<player::ContractBonusEntry>::of(std::vector{bonus, other});
  return p;
}

// The first point, scanning down the column at `x` from `top` to `bottom`, where an interactive
// item is under the mouse; none when the scan meets none.
inline std::optional<ImVec2> first_hovered(ui::headless::HeadlessUi& ui,
                                           const std::function<void()>& draw, float x, float top,
                                           float bottom, float step = 2.0f) {
  for (float y = top; y <= bottom; y += step) {
    ui.mouse_to(ImVec2(x, y));
    ui.frame(draw);
    if (GImGui->HoveredId != 0) return ImVec2(x, y);
  }
  return std::nullopt;
}

}  // namespace velquor::profile_ui::testing
