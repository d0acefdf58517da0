/*
 * Builds in-memory profiles from a release's schema and drives pages with simulated mouse and
 * keyboard input, with no game or save behind them. The builders fill zeroed byte images at the
 * offsets the schema gives, so one builder serves several releases. The input helpers take a draw
 * callback and run it once per frame, because ImGui works out hovering and clicks only while
 * widgets are drawn. A test usually wraps its page in in_window, finds points with widgets_down,
 * then passes one to drag_right or type_into.
 */
#pragma once
// Clubs, staff members and players with every part the pages draw, the headless frame that draws
// a page in a full-size window, and a scan for the widgets under a column of points.

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "club/club_profile.hpp"
#include "core/bytes.hpp"
#include "game_identity/builds.hpp"
#include "player/player_profile.hpp"
#include "shell/shell_types.hpp"
#include "shell/ui_store.hpp"
#include "staff/staff_profile.hpp"
#include "ui/headless_ui.hpp"

namespace velquor::profile_pages_ui::testing {

inline const fields::ReleaseSchema& schema_of(std::string_view build) {
  return *game_identity::recorded_build_named(build)->schema;
}

// Puts `value` (little-endian, `width` bytes) at a club field's place, wherever it lives.
inline void put_club(club::ClubProfile& p, const fields::ReleaseSchema& schema,
                     std::string_view key, std::uint32_t value, std::size_t width) {
  const fields::FieldDef* def = fields::find_field(schema, key);
  // A field the release lacks is skipped silently, so callers can list keys without checking the
  // release.
  if (def == nullptr || def->location == fields::FieldLocation::Absent) return;
  Bytes* image = &p.record;
  // Any location other than Relation falls through to the club's own record. The related images
  // are dereferenced unchecked, so they must be filled before this is called.
  if (def->location == fields::FieldLocation::Relation) {
    if (def->relation == "info") image = &*p.info;
    else if (def->relation == "finance") image = &*p.finance;
    else if (def->relation == "budget") image = &*p.budget;
    else if (def->relation == "senior_team") image = &*p.senior_team;
    else if (def->relation == "stadium") image = &*p.stadium;
    else return;
  }
  // Lowest byte first: 1000000 (0xF4240) with width 4 gives 40 42 0F 00. Bytes past the image's
  // end are dropped, and width must not exceed 4, the size of the value.
  for (std::size_t i = 0; i < width && def->offset + i < image->size(); ++i) {
    (*image)[def->offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

inline club::ClubProfile full_club(std::string_view build) {
  const fields::ReleaseSchema& schema = schema_of(build);
  club::ClubProfile p;
  p.address = 0x30000000;
  p.index = 12;
  p.uid = 4242;
  p.record = Bytes(0x400, 0);
  p.full_name = "Clube Atlético de Teste";
  p.name = "Teste";
  p.nickname = "Tigre";
  p.nation = "Brasil";
  p.info = Bytes(0x1000, 0);
  // Each part gets an address far from the others, so the address of an edit shows which image it
  // belongs to.
  p.info_address = 0x31000000;
  p.finance = Bytes(0x1000, 0);
  p.finance_address = 0x32000000;
  p.budget = Bytes(0x1000, 0);
  p.budget_address = 0x33000000;
  p.senior_team = Bytes(0x1000, 0);
  p.senior_team_address = 0x34000000;
  p.stadium = Bytes(0x1000, 0);
  p.stadium_address = 0x35000000;
  p.home_stadium = Bytes(0x200, 0);
  p.home_stadium_address = 0x36000000;
  p.stadium_name = "Arena";
  p.stadium_name2 = "Arena Oficial";
  for (std::string_view key : {"c_training", "c_youth_fac", "c_youth_improve", "c_youth_coach",
                               "c_youth_recruit", "c_corporate", "c_youth_coach_fin",
                               "c_youth_recruit_fin"}) {
    put_club(p, schema, key, 10, 1);
  }
  put_club(p, schema, "c_balance", 1000000, 4);
  put_club(p, schema, "c_reputation", 5000, 2);
  // Fields held as floats are passed as their bit pattern: 25.0f goes in as 0x41C80000, not as the
  // integer 25.
  put_club(p, schema, "c_avg_ticket", std::bit_cast<std::uint32_t>(25.0f), 4);
  put_club(p, schema, "c_avg_season_ticket", std::bit_cast<std::uint32_t>(100000.5f), 4);
  for (std::string_view key : {"st_pitch_length", "st_pitch_width"}) {
    // For these keys Own means the home stadium's image, whereas put_club would write an Own field
    // into the club record; hence the direct store.
    if (const auto* def = fields::find_field(schema, key);
        def != nullptr && def->location == fields::FieldLocation::Own) {
      store_le<std::uint16_t>(p.home_stadium->data() + def->offset, 1050);
    }
  }
  return p;
}

inline staff::StaffProfile full_staff(std::string_view build, std::uint64_t block = 0) {
  staff::StaffProfile p;
  // The build has to be set first, as schema() is read from the profile on the next line.
  p.build = game_identity::game_build_of(*game_identity::recorded_build_named(build));
  const fields::ReleaseSchema& schema = *p.schema();
  p.address = 0x20000000;
  // Only the block size is noted; the record keeps the schema's plain size and offsets whatever
  // the block.
  p.human_manager_block = block;
  p.record = Bytes(static_cast<std::size_t>(schema.staff_record_size), 0);
  p.name = "Técnico de Teste";
  p.club_name = "Clube A";
  p.club_address = 0x300000;
  p.nationality = "Brasil";
  p.birthplace = "Recife";
  p.languages = std::vector<person::LanguageEntry>{{"Português", "Fluente"}};
  p.contract = Bytes(0x100, 0);
  p.contract_address = 0x21000000;
  p.contract->at(0x26) = 16;
  std::array<std::uint8_t, staff::kRoleRatingCount> roles{};
  roles[0] = 12;
  p.role_ratings = roles;
  // Gives single-byte fields a non-zero value; other kinds stay zero, so a test that needs a birth
  // date stores its own.
  for (const fields::FieldDef& def : schema.staff_fields) {
    if (def.location == fields::FieldLocation::Own && def.kind == fields::ValueKind::RawByte &&
        def.offset < p.record.size()) {
      p.record[def.offset] = 10;
    }
  }
  return p;
}

inline player::PlayerProfile full_player(std::string_view build, std::uint32_t uid,
                                         std::uint64_t address) {
  player::PlayerProfile p;
  p.build = game_identity::game_build_of(*game_identity::recorded_build_named(build));
  const fields::ReleaseSchema& schema = *p.schema();
  p.address = address;
  p.record = Bytes(static_cast<std::size_t>(schema.player_record_size), 0);
  p.contract = Bytes(0x100, 0);
  p.contract_address = 0x21000000;
  p.name = "Jogador";
  p.club_name = "Clube A";
  // The two byte kinds get different values, 60 for scaled and 12 for raw; fields outside the
  // record are passed over.
  for (const fields::FieldDef& def : schema.player_fields) {
    if (def.location == fields::FieldLocation::Own && def.offset < p.record.size() &&
        (def.kind == fields::ValueKind::ScaledByte || def.kind == fields::ValueKind::RawByte)) {
      p.record[def.offset] = def.kind == fields::ValueKind::ScaledByte ? 60 : 12;
    }
  }
  // Written after the loop so that no filled byte can overwrite it. The lookup isn't checked: the
  // schema must have p_uid.
  const fields::FieldDef* id = fields::find_field(schema, "p_uid");
  store_le<std::uint32_t>(p.record.data() + id->offset, uid);
  return p;
}

// A page drawn in a window filling the display.
inline void in_window(ImVec2 size, const std::function<void()>& draw) {
  // Position and size apply to the next Begin, so they come before it. With the window at the
  // origin, its coordinates are also the mouse's.
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(size);
  ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration);
  draw();
  ImGui::End();
}

// The widgets met going down the column at `x`: the first point of each, top to bottom.
inline std::vector<ImVec2> widgets_down(ui::headless::HeadlessUi& ui,
                                        const std::function<void()>& draw, float x, float top,
                                        float bottom) {
  std::vector<ImVec2> found;
  ImGuiID last = 0;
  for (float y = top; y <= bottom; y += 2) {
    ui.mouse_to(ImVec2(x, y));
    // HoveredId is known only once a frame has been drawn with the mouse at the new point.
    ui.frame(draw);
    const ImGuiID id = GImGui->HoveredId;
    // The 3 points added move the result off the widget's edge: one first met at y 81 is returned
    // as 84.
    if (id != 0 && id != last) found.push_back(ImVec2(x, y + 3));
    // Gaps are remembered too, as 0, so an item met again after a gap is listed a second time.
    last = id;
  }
  return found;
}

// Presses at `at`, moves right by `dx` points in a few frames, and lets go.
inline void drag_right(ui::headless::HeadlessUi& ui, const std::function<void()>& draw, ImVec2 at,
                       float dx) {
  ui.mouse_to(at);
  // A frame before the press lets the widget under the mouse become hovered.
  ui.frame(draw);
  ui.mouse_down(true);
  ui.frame(draw);
  // Five equal steps: a dx of -40 moves 8 points left per frame, so a negative dx drags left.
  for (int i = 1; i <= 5; ++i) {
    ui.mouse_to(ImVec2(at.x + dx * static_cast<float>(i) / 5.0f, at.y));
    ui.frame(draw);
  }
  ui.mouse_down(false);
  ui.frame(draw);
  // One frame handles the release; the second shows whatever it set off.
  ui.frame(draw);
}

// Clicks the drag value at `at`, types `text` over its shown text and presses Enter.
inline void type_into(ui::headless::HeadlessUi& ui, const std::function<void()>& draw, ImVec2 at,
                      std::string_view text) {
  ui.click(at, draw);
  // Gives the text field a frame to open before the characters arrive.
  ui.frame(draw);
  ui.type(text);
  ui.frame(draw);
  ui.key(ImGuiKey_Enter);
  ui.frame(draw);
  ui.frame(draw);
}

}  // namespace velquor::profile_pages_ui::testing
