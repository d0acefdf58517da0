// The overview tab: the overview column with its identity, situation, appearance, capacity,
// statistics and links, the reputation card, and the attribute cards with the potential view.

#include <fmt/format.h>

#include <imgui.h>

#include "editors/numeric.hpp"
#include "editors_ui/field_editors.hpp"
#include "editors_ui/value_rows.hpp"
#include "fields/field_access.hpp"
#include "person/existing_names.hpp"
#include "profile/face_picture.hpp"
#include "profile/player_edits.hpp"
#include "profile/potential.hpp"
#include "profile/profile_texts.hpp"
#include "profile_ui/page_parts.hpp"
#include "profile_ui/player_page.hpp"
#include "profile_ui/profile_header.hpp"
#include "profile_ui/name_picker_ui.hpp"
#include "ui/face_pictures.hpp"
#include "ui/widgets.hpp"
#include "ui/zoom.hpp"

namespace velquor::profile_ui {
namespace {

using detail::space;

// The list is built on the first call and kept for the life of the program, so the reference stays
// valid from frame to frame. Each label is tied to its code by the number beside it, not by its
// place in the list.
const std::vector<editors::Choice>& ethnicities() {
  static const std::vector<editors::Choice> list = {
      {0, "Norte-Europeu"},      {1, "Mediterrâneo/Hispânico"}, {2, "Norte-Africano/Oriente Médio"},
      {3, "Africano/Caribenho"}, {4, "Asiático"},               {5, "Sudeste Asiático"},
      {6, "Ilhéu do Pacífico"},  {7, "Nativo Americano"},       {8, "Nativo Australiano"},
      {9, "Mestiço"},            {10, "Leste Asiático"},
  };
  return list;
}

// The field when the schema maps it.
const fields::FieldDef* mapped(const fields::ReleaseSchema& schema, std::string_view key) {
  const fields::FieldDef* def = fields::find_field(schema, key);
  // A key missing from the schema and a field marked Absent both come back as null, so callers
  // need a single pointer test before drawing a row.
  return def != nullptr && def->location != fields::FieldLocation::Absent ? def : nullptr;
}

// A value read through the catalogue of the build the profile was read under.
std::optional<std::uint32_t> recorded_value(const player::PlayerProfile& profile,
                                            std::string_view key, bool u16) {
  // The schema comes from the profile itself, not from the page, so it matches the images the
  // values are read from. A profile without one yields no value.
  const fields::ReleaseSchema* schema = profile.schema();
  if (schema == nullptr) return std::nullopt;
  const fields::FieldDef* def = fields::find_field(*schema, key);
  if (def == nullptr) return std::nullopt;
  // The two-byte value is widened so both paths return the same type. A failed read stays empty
  // instead of turning into 0, which lets callers tell "unknown" from a stored zero.
  if (u16) {
    const auto v = fields::read_u16_field(profile.images(), profile.record, *def);
    return v ? std::optional<std::uint32_t>(*v) : std::nullopt;
  }
  return fields::read_record_field(profile.images(), profile.record, *def);
}

// Takes an editor's result as it is: an empty optional means nothing changed this frame and adds
// nothing.
void append(Edits& edits, std::optional<edit_history::PendingEdit> edit) {
  if (edit) edits.push_back(std::move(*edit));
}

// Takes the batch by value so its edits can be moved out, and keeps their order behind those
// already collected.
void append(Edits& edits, Edits more) {
  for (auto& edit : more) edits.push_back(std::move(edit));
}

// Whether a picture address may be read: cached per address, as the check asks the file system.
bool face_allowed(shell::UiStore& ui, const std::string& url, const std::string& folder) {
  // The key mixes both the address and the folder, so choosing another folder runs the check again
  // even for an address seen before.
  const shell::UiId id = shell::ui_id(folder, shell::ui_id(url, shell::ui_id("velquor/face")));
  if (const auto known = ui.get<bool>(id)) return *known;
  const bool allowed = profile::contained_face_file(url, folder).has_value();
  // A refusal is stored as well as a permission. While the entry lasts, a picture that was refused
  // is not looked up again.
  ui.insert(id, allowed);
  return allowed;
}

// Without a folder, a readable non-zero UID or a path, nothing is drawn and no room is kept, so
// the column starts at the identity block. The empty frame is for a player who has a path but
// whose picture cannot be shown.
void face_picture(shell::UiStore& ui, const player::PlayerProfile& profile,
                  const std::optional<std::string>& folder) {
  const auto uid = profile::player_uid(profile);
  if (!uid || *uid == 0 || !folder) return;
  const auto path = profile::face_picture_path(*folder, *uid);
  if (!path) return;
  const std::string url = profile::face_picture_url(*path);
  // The order of the two tests matters: the picture is requested only once its address has passed
  // the folder check.
  if (!face_allowed(ui, url, *folder) || !ui::face_picture(url, 80.0f, 80.0f)) {
    // No picture: an empty frame of the picture's size keeps the column in place.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float side = ui::scaled(80.0f);
    ImGui::GetWindowDrawList()->AddRect(at, ImVec2(at.x + side, at.y + side),
                                        ImGui::GetColorU32(ImGuiCol_Border));
    // The rectangle goes straight to the draw list and does not move the cursor. This item
    // reserves its area, and without it the identity block would be drawn over the frame.
    ImGui::Dummy(ImVec2(side, side));
  }
  space(4);
}

// The editors work on the page's copy in `profile.record`, with `base` as the address their edits
// are aimed at. Birthplace and languages are plain rows without an editor.
void identity_block(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                    player::PlayerProfile& profile, std::uint64_t base,
                    shell::NameRecords& names, Edits& edits) {
  ui::label("Identidade", ui::LabelStyle::Strong);
  if (const auto* dob = mapped(schema, "p_dob")) {
    append(edits, editors_ui::date_of_birth_field(ui, profile.record, *dob, base));
  }
  for (const char* key : {"p_height", "p_weight"}) {
    if (const auto* def = mapped(schema, key)) {
      append(edits, editors_ui::u16_editor(ui, *def, profile.record, 250, base));
    }
  }
  if (profile.birthplace) editors_ui::value_row_text("Local de Nascimento", *profile.birthplace);
  // An unread language list and an empty one are treated alike: the row is left out.
  if (profile.languages && !profile.languages->empty()) {
    editors_ui::value_row("Idiomas", profile::languages_text(*profile.languages));
  }
  append(edits, show_name_slots(schema, ui, names, person::PLAYER_NAME_SLOTS, profile.record, base));
}

// Keeps three outcomes apart for the reader: a list that is not mapped, one that could not be
// read, and one that was read but is empty ("Nenhum"). `draw` runs only for real entries.
template <class Entry, class Draw>
void detail_list(const player::DetailList<Entry>& list, std::string_view unavailable,
                 std::string_view id, Draw draw) {
  switch (list.state) {
    case player::DetailState::NotMapped: ui::label("Não carregado.", ui::LabelStyle::Weak); return;
    case player::DetailState::Unavailable:
      // Wider than the column: wrapped there rather than cut off by the column's edge.
      ImGui::PushTextWrapPos(0.0f);
      ui::label(unavailable, ui::LabelStyle::Weak);
      ImGui::PopTextWrapPos();
      return;
    case player::DetailState::Entries: break;
  }
  if (list.entries.empty()) {
    ui::label("Nenhum", ui::LabelStyle::Weak);
    return;
  }
  for (const Entry& entry : list.entries) {
    // The entry's address goes into the ImGui ID because each entry may draw a button with the
    // same caption. Without it two "Curar" buttons would share one ID, and an index would shift
    // when an entry goes away.
    ImGui::PushID(fmt::format("{}{}", id, entry.address).c_str());
    draw(entry);
    ImGui::PopID();
  }
}

void situation_block(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                     player::PlayerProfile& profile, std::uint64_t base, Edits& edits) {
  const fields::FieldDef* morale = mapped(schema, "p_morale");
  // Morale also needs the schema's level labels. Without them the row is left out even when the
  // field is mapped.
  const bool show_morale = morale != nullptr && !schema.level_labels.empty();
  const fields::PlayerDetailsLayout* layout = schema.player_details;
  // Returns before the heading, so a schema with neither morale nor a details layout does not
  // leave an empty "Situação" section.
  if (layout == nullptr && !show_morale) return;
  ui::label("Situação", ui::LabelStyle::Strong);
  if (show_morale && morale->location == fields::FieldLocation::Own) {
    // The cell's rule: a stored 0 is not shown as 1 here, it is read-only like any value off 1..20.
    const editors::FieldShow shown = editors::rating_show(*morale, profile.record, true);
    // A value that may be edited gets the rating editor, one that is drawn but read-only is
    // printed as stored, so a 0 appears as "raw=0", and one that is not to be drawn leaves no row.
    if (shown.drawn && !shown.read_only) {
      append(edits, editors_ui::rating_editor(ui, *morale, profile.record, base));
    } else if (shown.drawn) {
      editors_ui::value_row("Moral", fmt::format("raw={}", shown.stored));
    }
  }
  // Morale can be shown without a details layout, but everything below depends on one. The absence
  // list dereferences `layout` and relies on this return.
  if (layout == nullptr) return;
  // The row needs a field in the record itself with all four of its bytes inside the copy. With
  // offset 100 and a record of 103 bytes, 104 exceeds 103 and the row is skipped.
  if (const auto* value = mapped(schema, "p_value");
      value != nullptr && value->location == fields::FieldLocation::Own &&
      value->offset + 4 <= profile.record.size()) {
    const auto at = static_cast<std::size_t>(value->offset);
    // This load does no bounds check of its own and depends on the size test above. The bits are
    // then taken as signed, so four FF bytes read as -1, not as 4294967295.
    const auto stored = static_cast<std::int32_t>(load_le_unchecked<std::uint32_t>(profile.record.data() + at));
    // The layout's flag decides between an editor and a read-only row; the stored number is the
    // same in both.
    if (layout->profile_flag) {
      auto edit = editors_ui::i32_money_editor(ui, "Valor de Transferência", stored,
                                               base + value->offset, false);
      if (edit) {
        // This editor is given a number, not the record, so the new bytes have to be put into the
        // page's copy here. Otherwise the next frame would read the old amount from that copy. It
        // must happen before the edit is moved away on the next line.
        std::copy(edit->new_bytes.begin(), edit->new_bytes.end(), profile.record.begin() + static_cast<std::ptrdiff_t>(at));
        edits.push_back(std::move(*edit));
      }
    } else {
      editors_ui::value_row("Valor de Transferência",
                            fmt::format("{} (só leitura)", money::money_text(stored)));
    }
  }
  // One date is worked out for the whole block and handed to both the injury and the absence
  // editors, which need it to build their edits.
  const auto date = profile::profile_game_date(profile);
  ui::label("Lesões", ui::LabelStyle::Strong);
  detail_list(profile.injuries, "Dados de lesão indisponíveis (só leitura).", "injury",
              [&](const player::InjuryEntry& e) { injury_editor(ui, e, date, edits); });
  ui::label("Indisponibilidade", ui::LabelStyle::Strong);
  detail_list(profile.absences, "Dados de indisponibilidade indisponíveis (só leitura).", "absence",
              [&](const player::AbsenceEntry& e) {
                unavailability_editor(ui, e, *layout, date, edits);
              });
}

void appearance_block(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                      player::PlayerProfile& profile, std::uint64_t base, Edits& edits) {
  // Skin tone stands for the whole block: when it is not mapped, ethnicity and hair are left out
  // too, along with the separator and heading.
  if (mapped(schema, "p_skin_tone") == nullptr) return;
  ImGui::Separator();
  ui::label("Aparência", ui::LabelStyle::Strong);
  if (const auto* def = mapped(schema, "p_ethnicity")) {
    append(edits, editors_ui::choice_u8_editor(ui, "Etnia", profile.record, *def, ethnicities(), base));
  }
  // The number beside each key is the upper limit passed to its editor.
  const std::pair<const char*, std::uint8_t> bounded[] = {
      {"p_skin_tone", 19}, {"p_hair_colour", 18}, {"p_hair_length", 6}};
  for (const auto& [key, max] : bounded) {
    if (const auto* def = mapped(schema, key)) {
      append(edits, editors_ui::u8_max_editor(ui, *def, profile.record, max, base));
    }
  }
}

// These rows are read-only and go through `recorded_value`, so they follow the profile's own
// schema and not the one the editors above are given.
void statistics_block(player::PlayerProfile& profile, money::WagePeriod period) {
  ui::label("Estatísticas", ui::LabelStyle::Strong);
  if (const auto apps = recorded_value(profile, "p_senior_apps", true)) {
    editors_ui::value_row_u32("Jogos (Profissional)", *apps);
  }
  const std::pair<const char*, std::pair<const char*, const char*>> pairs[] = {
      {"Jogos / Gols pela Seleção", {"p_intl_caps", "p_intl_goals"}},
      {"Jogos / Gols Sub-21", {"p_u21_caps", "p_u21_goals"}},
  };
  for (const auto& [label, keys] : pairs) {
    const auto caps = recorded_value(profile, keys.first, false);
    const auto goals = recorded_value(profile, keys.second, false);
    // A pair is shown only when both halves were read, so no half-known figure appears. Stored
    // zeros count as read and give "0 / 0".
    if (caps && goals) editors_ui::value_row(label, fmt::format("{} / {}", *caps, *goals));
  }
  // The contract wage is a fallback for a weekly wage that could not be read. A weekly wage stored
  // as 0 is still a value, so it is shown and the contract is not consulted.
  auto wage = recorded_value(profile, "p_weekly_wage", false);
  if (!wage) wage = recorded_value(profile, "p_contract_wage", false);
  if (wage) editors_ui::value_row("Salário", money::wage_text(*wage, period));
}

void links_block(shell::UiStore& ui, const player::PlayerProfile& profile,
                 const fields::PlayerDetailsLayout& layout) {
  ImGui::Separator();
  ui::label("Nacionalidade e vínculos", ui::LabelStyle::Strong);
  // The heading is already drawn at this point, so each state that has no entries leaves a short
  // explanation under it before returning.
  switch (profile.relations.state) {
    case player::DetailState::NotMapped: ui::label("Não carregado.", ui::LabelStyle::Weak); return;
    case player::DetailState::Unavailable:
      ui::label("Relações indisponíveis (só leitura).", ui::LabelStyle::Weak);
      return;
    case player::DetailState::Entries: break;
  }
  std::vector<std::string> nations;
  // Holds pointers into the profile's own relation list. They stay valid because nothing in this
  // function changes that list.
  std::vector<const player::RelationEntry*> clubs;
  for (const player::RelationEntry& e : profile.relations.entries) {
    // A relation's kind is a pair of codes and both must match the layout's pair. Relations that
    // match neither pair are passed over without a row.
    if (e.kind_a == layout.other_nation_kind.a && e.kind_b == layout.other_nation_kind.b) {
      nations.push_back(e.name);
    }
    if (e.kind_a == layout.favourite_club_kind.a && e.kind_b == layout.favourite_club_kind.b) {
      clubs.push_back(&e);
    }
  }
  editors_ui::value_row("Outras nacionalidades",
                        nations.empty() ? std::string("Nenhum")
                                        : fmt::format("{}", fmt::join(nations, ", ")));
  if (clubs.empty()) {
    editors_ui::value_row_text("Clubes favoritos", "Nenhum");
    return;
  }
  ui::label("Clubes favoritos:");
  for (const player::RelationEntry* e : clubs) {
    ImGui::PushID(fmt::format("favoured_club{}", e->address).c_str());
    club_link(ui, e->name, e->target);
    ImGui::SameLine();
    std::string reason;
    // The loop runs to the end, so if a code were listed twice the later label would be used. A
    // code without a label falls through to its number below, for example "Motivo 7".
    for (const fields::CodeLabel& label : layout.favourite_reasons) {
      if (label.code == e->reason) reason = std::string(label.label);
    }
    if (reason.empty()) reason = fmt::format("Motivo {}", unsigned{e->reason});
    ui::label(fmt::format("({})", reason));
    detail::hover_text(fmt::format("Intensidade: {}", unsigned{e->extra}));
    ImGui::PopID();
  }
}

}  // namespace

// Shows one injury with its dates and a button that queues the cure. It changes nothing in the
// profile itself; the only result is the edit added to `edits`.
void injury_editor(shell::UiStore& ui, const player::InjuryEntry& injury,
                   std::optional<fields::GameDate> profile_date, Edits& edits) {
  ui::label(injury.name);
  const fields::GameDate start = injury.start.date;
  editors_ui::value_row("Lesionado em", fields::format_game_date(start));
  // Both return dates are worked out from the injury's start, with `light_days` for light training
  // and `days` for full training, so they do not move as the game date advances.
  editors_ui::value_row("Volta ao treino leve",
                        fields::format_game_date(profile::date_after(start, injury.light_days)));
  editors_ui::value_row("Volta ao treino completo",
                        fields::format_game_date(profile::date_after(start, injury.days)));
  // The edit is prepared every frame before the button is drawn, because whether one can be built
  // decides if the button is active.
  auto edit = profile::cure_injury_edit(injury, profile_date);
  // True only when an edit exists and editing is switched on. The dereference on a click relies on
  // the first half of this test.
  const bool enabled = edit && editors_ui::editing_enabled(ui);
  ImGui::BeginDisabled(!enabled);
  if (ImGui::Button("Curar") && enabled) edits.push_back(std::move(*edit));
  ImGui::EndDisabled();
}

// Each absence gets its line of text, but the button belongs to suspensions alone; other kinds
// return before it. As with injuries, the button is greyed out when no edit can be built or
// editing is off.
void unavailability_editor(shell::UiStore& ui, const player::AbsenceEntry& absence,
                           const fields::PlayerDetailsLayout& layout,
                           std::optional<fields::GameDate> profile_date, Edits& edits) {
  ui::label(profile::absence_text(absence, layout));
  if (!profile::is_suspension(absence, layout)) return;
  auto edit = profile::cancel_suspension_edit(absence, profile_date);
  const bool enabled = edit && editors_ui::editing_enabled(ui);
  ImGui::BeginDisabled(!enabled);
  if (ImGui::Button("Cancelar suspensão") && enabled) edits.push_back(std::move(*edit));
  ImGui::EndDisabled();
}

// Rows follow the order of `REPUTATION_KEYS`, and keys the schema does not map are skipped. All of
// them share one upper limit.
void reputation_card(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                     player::PlayerProfile& profile, std::uint64_t record_address,
                     Edits& edits) {
  ImGui::BeginGroup();
  ui::label("Reputação", ui::LabelStyle::Strong);
  for (const std::string_view key : profile::REPUTATION_KEYS) {
    if (const auto* def = mapped(schema, key)) {
      append(edits, editors_ui::u16_editor(ui, *def, profile.record, profile::kReputationMax,
                                           record_address));
    }
  }
  ImGui::EndGroup();
}

// Stacks the blocks from top to bottom, passing the same `edits` to those that can change
// something. The statistics and links blocks do not receive it, as they only display.
void overview_column(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                     player::PlayerProfile& profile, std::uint64_t record_address,
                     money::WagePeriod wage_period,
                     const std::optional<std::string>& face_pack_path,
                     shell::NameRecords& names, Edits& edits) {
  face_picture(ui, profile, face_pack_path);
  identity_block(schema, ui, profile, record_address, names, edits);
  situation_block(schema, ui, profile, record_address, edits);
  appearance_block(schema, ui, profile, record_address, edits);
  ImGui::Separator();
  ui::label("Capacidade", ui::LabelStyle::Strong);
  const auto* ca = fields::find_field(schema, "p_ca");
  const auto* pa = fields::find_field(schema, "p_pa");
  // The two values are edited by one control that needs both definitions, so if either is unknown
  // to the schema neither is shown.
  if (ca != nullptr && pa != nullptr) {
    append(edits, editors_ui::byte_pair_editor(ui, profile.record, *ca, *pa, record_address));
  }
  statistics_block(profile, wage_period);
  if (schema.player_details != nullptr) links_block(ui, profile, *schema.player_details);
}

namespace {

// Stable over frames for one player of one build; a new build, address or UID starts off.
shell::UiId potential_key(const player::PlayerProfile& profile, std::uint64_t record_address) {
  // The parts are joined with a bar so neighbouring values cannot run together: 1 and 23 give
  // "1|23", while 12 and 3 give "12|3".
  std::string text = "velquor/potential";
  if (profile.build.recorded != nullptr) {
    text += fmt::format("|{}|{}|{}", profile.build.recorded->name,
                        static_cast<unsigned>(profile.build.store),
                        unsigned{profile.build.recognition.byte});
  }
  // The build's addresses are part of the key, so a profile read under other addresses does not
  // inherit the switch, even if the build's name is the same.
  const auto& a = profile.build.addresses;
  text += fmt::format("|{:x}|{:x}|{:x}|{:x}|{:x}|{:x}|{:x}|{:x}|{:x}|{:x}|{:x}", a.rva_humans_data,
                      a.rva_humans_end, a.rva_staff_data, a.rva_staff_end, a.rva_clubs_data,
                      a.rva_clubs_end, a.rva_stadium_base, a.rva_current_date,
                      a.full_finance_vtable_rva, a.player_coach_vtable_rva,
                      a.human_manager_vtable_rva);
  text += fmt::format("|{:x}|{:x}", record_address, profile.address);
  if (const auto uid = profile::player_uid(profile)) text += fmt::format("|{}", *uid);
  return shell::ui_id(text);
}

// Draws both halves of a card from one of two sources. With a potential image the fields show its
// values and are locked; without one they show the record and can be edited.
void card_halves(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                 const profile::AttributeCard& card, player::PlayerProfile& profile,
                 std::uint64_t record_address, std::optional<Bytes>& potential, Edits& edits) {
  for (const profile::CardHalf& half : {card.first, card.second}) {
    // The title is passed with its end as well as its start, because a string view need not end in
    // a null character.
    ImGui::PushID(half.title.data(), half.title.data() + half.title.size());
    if (potential) {
      // `field_section` needs somewhere to put edits. This list is dropped at the end of the
      // branch, so an estimated value can never be queued as a change to the player.
      Edits thrown_away;
      ImGui::BeginDisabled(true);
      editors_ui::field_section(schema, ui, half.title, 0, half.section, *potential,
                                record_address, thrown_away);
      ImGui::EndDisabled();
    } else {
      editors_ui::field_section(schema, ui, half.title, 0, half.section, profile.record,
                                record_address, edits);
    }
    ImGui::PopID();
    space(8);
  }
}

}  // namespace

void attributes_section(const fields::ReleaseSchema& schema, shell::UiStore& ui,
                        player::PlayerProfile& profile, std::uint64_t record_address,
                        money::WagePeriod wage_period,
                        const std::optional<std::string>& face_pack_path,
                        shell::NameRecords& names, Edits& edits) {
  const shell::UiId key = potential_key(profile, record_address);
  // A key without an entry reads as off, and the store is written only when the box is clicked. A
  // player viewed for the first time therefore starts with the real attributes.
  bool on = ui.get<bool>(key).value_or(false);
  if (ImGui::Checkbox("Mostrar atributos potenciais", &on)) ui.insert(key, on);
  detail::hover_text("Atributos estimados no CP; só leitura, sem garantia de crescimento.");

  // The room from the cursor to the right edge of the window's content, in screen pixels. The
  // content edge is relative to the window, so the window's position is added: 100 + 900 - 110 =
  // 890.
  const float visible = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x -
                        ImGui::GetCursorScreenPos().x;
  const float width = profile::overview_width(ImGui::GetContentRegionAvail().x, visible);
  const profile::OverviewLayout layout = profile::overview_layout(width);
  // Stays empty when the switch is off and also when no image could be built. In both cases the
  // cards fall back to the editable record.
  std::optional<Bytes> potential;
  if (on) potential = profile::potential_image(profile);

  // When ImGui reports that the table is not to be drawn, `EndTable` must not be called, hence the
  // early return.
  if (!ImGui::BeginTable("overview_cards", static_cast<int>(layout.columns),
                         ImGuiTableFlags_SizingStretchSame, ImVec2(width, 0.0f))) {
    return;
  }
  for (std::size_t c = 0; c < layout.columns; ++c) {
    ImGui::TableNextColumn();
    // Item 0 is the overview column and higher items are attribute cards, shifted by one: item 1
    // is `ATTRIBUTE_CARDS[0]` and item 4 is `ATTRIBUTE_CARDS[3]`.
    for (const std::uint8_t item : layout.items[c]) {
      ImGui::PushID(item);
      {
        // The inner braces end this frame before the reputation card opens its own. Without them
        // the second frame would be nested in the first.
        detail::Frame frame(8.0f, ImGui::GetContentRegionAvail().x);
        if (item == 0) {
          overview_column(schema, ui, profile, record_address, wage_period, face_pack_path, names,
                          edits);
        } else {
          card_halves(schema, ui, profile::ATTRIBUTE_CARDS[item - 1u], profile, record_address,
                      potential, edits);
        }
      }
      // The reputation card is tied to the first attribute card and follows it into whichever
      // column the layout puts it.
      if (item == 1) {
        detail::Frame frame(8.0f, ImGui::GetContentRegionAvail().x);
        reputation_card(schema, ui, profile, record_address, edits);
      }
      ImGui::PopID();
    }
  }
  ImGui::EndTable();
}

}  // namespace velquor::profile_ui
