/*
 * Draws the editor's window with Dear ImGui, once per frame through draw_panels: menu bar, left
 * panel, bottom panel, central panel, then the floating windows. Texts and enabled states come
 * from the panel rules. Clicks either change App at once, as page and tab choices do, or leave a
 * mark in FrameRequests, as connecting, loading, undo and profile edits do. Since the left panel
 * is drawn before the central one, a page clicked there is on view in the same frame. Each Push
 * and Begin must be closed on every path.
 */
#include "app/panels.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>

#include "app/page_slots.hpp"
#include "app/panel_rules.hpp"
#include "edit_history/edit_history.hpp"
#include "settings/settings.hpp"
#include "shell/settings_actions.hpp"
#include "ui/drag_core.hpp"
#include "ui/look.hpp"
#include "ui/widgets.hpp"
#include "ui/zoom.hpp"

namespace velquor::app {

using shell::App;
using shell::ConnectionState;
using shell::FrameRequests;
using shell::Page;
using namespace ui::literals;

namespace {

// Null switches the noting off. The log belongs to whoever calls set_item_log and must outlive its
// use here, until another pointer or null is set.
ItemLog* g_item_log = nullptr;

// Notes where a control or a drawn area is, when a test asked.
void note_rect(std::string_view text, ImVec2 a, ImVec2 b) {
  // Entries are keyed by text, so a second control with the same text in a frame replaces the
  // first one's rectangle.
  if (g_item_log == nullptr) return;
  (*g_item_log)[std::string(text)] = ItemRect{a.x, a.y, b.x, b.y};
}

// Notes where the control just drawn is.
void note_item(std::string_view text) {
  // Reads the toolkit's last item, so it has to run right after the control, before anything else
  // is submitted.
  note_rect(text, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

// The text as the fonts can show it (symbols they lack in their plain form).
std::string shown(std::string_view text) {
  // The copy returned does not depend on this local storage and ends in a null, which the callers'
  // c_str() needs.
  std::string storage;
  const std::string_view s = ui::displayable(text, storage);
  return std::string(s);
}

void coloured(std::string_view text, Rgba colour) {
  const std::string s = shown(text);
  ImGui::PushStyleColor(ImGuiCol_Text, ui::to_imvec4(colour));
  // Drawn unformatted, so a percent sign in a name or message is not taken as a format.
  ImGui::TextUnformatted(s.data(), s.data() + s.size());
  ImGui::PopStyleColor();
}

bool button(std::string_view text, ImVec2 size = ImVec2(0, 0)) {
  const bool clicked = ImGui::Button(shown(text).c_str(), size);
  // Noted under the text as passed in, not the displayable form, so the log's key does not change
  // with what the fonts can show. The toolkit derives a button's ID from its label, so equal
  // labels in one place need a PushID around them.
  note_item(text);
  return clicked;
}

bool menu_item(std::string_view text, bool selected = false) {
  const bool clicked = ImGui::MenuItem(shown(text).c_str(), nullptr, selected);
  note_item(text);
  return clicked;
}

// A menu or submenu; its button is noted while it is closed.
bool begin_menu(std::string_view text) {
  // EndMenu must follow when this is true, and only then.
  const bool open = ImGui::BeginMenu(shown(text).c_str());
  if (!open) note_item(text);
  return open;
}

bool selectable(std::string_view text, bool selected, ImVec2 size) {
  // Centres the label vertically, as the page buttons are taller than a line of text.
  ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(0.0f, 0.5f));
  const bool clicked = ImGui::Selectable(shown(text).c_str(), selected, 0, size);
  ImGui::PopStyleVar();
  note_item(text);
  return clicked;
}

// A check box whose label wraps at the wrap position; a click on the label toggles it too. The
// toolkit's own label keeps to one line, which at the side panel's default width runs across the
// connection panel's frame.
bool wrapped_checkbox(std::string_view text, bool* value) {
  const std::string label = shown(text);
  // Every box below has the label "##box", so the text's ID is what tells one check box from
  // another.
  ImGui::PushID(label.c_str());
  // The group makes box and label one item, so note_item records the rectangle of both.
  ImGui::BeginGroup();
  bool changed = ImGui::Checkbox("##box", value);
  ImGui::SameLine(0.0f, ImGui::GetStyle().ItemInnerSpacing.x);
  ImGui::TextUnformatted(label.c_str());
  // This asks about the label just drawn. Plain text does not handle clicks itself, so the value
  // is flipped by hand.
  if (ImGui::IsItemClicked()) {
    *value = !*value;
    changed = true;
  }
  ImGui::EndGroup();
  ImGui::PopID();
  note_item(text);
  return changed;
}

void space(float points) { ImGui::Dummy(ImVec2(0.0f, ui::scaled(points))); }

// A thin vertical line between the items of a row.
void row_separator() {
  ImGui::SameLine();
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  const float height = ImGui::GetTextLineHeight();
  // Lines on the draw list take no room in the layout; the one pixel wide Dummy below reserves it.
  // The closing SameLine leaves the row open for the next item.
  ImGui::GetWindowDrawList()->AddLine(ImVec2(pos.x, pos.y), ImVec2(pos.x, pos.y + height),
                                      ImGui::GetColorU32(ImGuiCol_Separator));
  ImGui::Dummy(ImVec2(1.0f, height));
  ImGui::SameLine();
}

// Leaves out NoResize so that the left panel can be dragged wider; the other two panels add it.
// NoBringToFrontOnFocus keeps a clicked panel from covering the floating windows.
constexpr ImGuiWindowFlags kPanelFlags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;

// Adds to the edits already collected in this frame instead of replacing them, and moves each one
// out of the vector it was given.
void append_edits(FrameRequests& requests, std::vector<edit_history::PendingEdit> edits) {
  requests.pending_edits.insert(requests.pending_edits.end(),
                                std::make_move_iterator(edits.begin()),
                                std::make_move_iterator(edits.end()));
}

float bottom_panel_height() {
  // The 8 points are the bottom window's vertical padding, 4 above and 4 below as set in
  // draw_panels, so a framed control such as the loading bar fits.
  return std::max(ui::scaled(kPanelMinHeight), ImGui::GetFrameHeight() + 8_scaled);
}

}  // namespace

void set_item_log(ItemLog* log) { g_item_log = log; }

// ---- Top panel and menus ----

void file_menu(App& app, FrameRequests& requests, PanelContext& context) {
  const bool connected = app.connection == ConnectionState::Connected;
  ImGui::BeginDisabled(!connected);
  // Only marks the request; the same mark is set by the reload button in the connection panel.
  if (menu_item("Carregar Save")) requests.load_lists = true;
  ImGui::EndDisabled();
  if (!connected) {
    ui::hover_text("Disponível depois que um save for carregado e o editor estiver conectado",
                   true);
  }
  ImGui::Separator();
  if (menu_item("Sair")) context.close_window = true;
}

void settings_menu(App& app, PanelContext& context) {
  settings::AppSettings& s = app.settings;
  if (begin_menu("Tema")) {
    for (const settings::Theme t :
         {settings::Theme::Dark, settings::Theme::Light, settings::Theme::DarkBlue}) {
      if (menu_item(shell::theme_label(t), s.theme == t)) {
        shell::choose_theme(app, context.visuals, t);
      }
    }
    ImGui::EndMenu();
  }
  if (begin_menu("Escala")) {
    // The steps are 0, 1 and 2 for 100%, 125% and 150%, the same numbers as the setting's values,
    // so they convert by a cast.
    const int before = static_cast<int>(s.scale);
    ui::label(before == 2 ? "150%" : before == 1 ? "125%" : "100%");
    int step = before;
    ImGui::SetNextItemWidth(120_scaled);
    // The empty format hides the slider's own number, since the label above shows the percentage.
    // NoInput stops a typed value from replacing the drag.
    const bool moved = ImGui::SliderInt("##escala", &step, 0, 2, "", ImGuiSliderFlags_NoInput);
    note_item("##escala");
    // Holding the slider still on a step must not apply the scale again, so the step has to differ
    // from the current one.
    if (moved && step != before) shell::choose_scale_step(app, context.visuals, step);
    ImGui::EndMenu();
  }
  if (begin_menu("Moeda")) {
    for (const settings::Currency c : {settings::Currency::Brl, settings::Currency::Usd,
                                       settings::Currency::Eur, settings::Currency::Gbp}) {
      if (menu_item(shell::currency_label(c), s.currency == c)) {
        shell::choose_currency(app, c);
      }
    }
    ImGui::Separator();
    ui::label("Cotação (1 £ vale):");
    ui::DragSettings rate;
    rate.min = shell::kMinRate;
    rate.max = shell::kMaxRate;
    rate.speed = 0.01;
    rate.decimals = 4;
    rate.width = 90.0f;
    rate.format = shell::format_rate_text;
    rate.parse = shell::parse_rate_text;
    // The pound is left out because it is the base: each rate says how much of the currency one
    // pound buys.
    for (const settings::Currency c :
         {settings::Currency::Brl, settings::Currency::Usd, settings::Currency::Eur}) {
      ui::label(shell::currency_label(c));
      ImGui::SameLine();
      // All three fields are called "##rate", so the currency serves as the ID that keeps their
      // drags apart.
      ImGui::PushID(static_cast<int>(c));
      const std::optional<double> v = ui::drag_value("##rate", settings::rate_of(s.rates, c), rate);
      note_item(fmt::format("##rate {}", shell::currency_label(c)));
      if (v) shell::set_rate(app, c, *v);
      ImGui::PopID();
    }
    ImGui::EndMenu();
  }
  if (begin_menu("Exibição do Salário")) {
    for (const settings::WagePeriod p : {settings::WagePeriod::Weekly,
                                         settings::WagePeriod::Monthly,
                                         settings::WagePeriod::Yearly}) {
      if (menu_item(shell::wage_period_label(p), s.wage_period == p)) {
        shell::choose_wage_period(app, p);
      }
    }
    ImGui::EndMenu();
  }
  ImGui::Separator();
  // The box works on a copy, so the setting itself changes only through the shell's function.
  bool reload = s.reload_on_tab_switch;
  const bool toggled = ImGui::Checkbox("Recarregar ao trocar de aba", &reload);
  note_item("Recarregar ao trocar de aba");
  if (toggled) {
    shell::set_reload_on_tab_switch(app, reload);
  }
  if (begin_menu("Pacote de Rostos")) {
    ui::truncated_text(s.face_pack_path ? *s.face_pack_path : std::string("(nenhuma)"),
                       320_scaled);
    if (button("Definir pasta…")) {
      // The picker is optional. Where there is none, the status line says so and the menu still
      // closes.
      if (context.folder_picker == nullptr) {
        shell::set_status(app, ui::kFolderPickerMissing);
      } else {
        // Starts the choice without waiting for it; take_folder_choice collects the answer in a
        // later frame.
        context.folder_picker->start();
      }
      // Unlike a menu item, a plain button leaves the menu open, so it is closed here.
      ImGui::CloseCurrentPopup();
    }
    if (s.face_pack_path && button("Limpar")) {
      shell::clear_face_pack(app);
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndMenu();
  }
}

void menu_bar(App& app, FrameRequests& requests, PanelContext& context) {
  // Copies: the pushes below change the style in place.
  const ImVec2 padding = ImGui::GetStyle().FramePadding;
  const ImVec2 spacing = ImGui::GetStyle().ItemSpacing;
  // At least 20 points high, one interaction height.
  const float pad_y =
      std::max(padding.y, (ui::scaled(kPanelMinHeight) - ImGui::GetFontSize()) * 0.5f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(padding.x, pad_y));
  const bool open = ImGui::BeginMainMenuBar();
  // Popped before the early return, so the style stack balances even when the bar is not drawn,
  // and the menus inside keep their normal padding.
  ImGui::PopStyleVar();
  if (!open) return;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2_scaled, 0.0f));
  if (begin_menu("Arquivo")) {
    // An open menu would inherit the bar's tight spacing, so the saved value is put back for its
    // contents.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, spacing);
    file_menu(app, requests, context);
    ImGui::PopStyleVar();
    ImGui::EndMenu();
  }
  if (begin_menu("Configurações")) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, spacing);
    settings_menu(app, context);
    ImGui::PopStyleVar();
    ImGui::EndMenu();
  }
  ImGui::PopStyleVar();
  ImGui::EndMainMenuBar();
}

// Polled at the start of each frame, before the panels are drawn. A poll without an answer does
// nothing, and an answer without a folder leaves the settings alone and at most shows its status
// text.
void take_folder_choice(App& app, ui::FolderPicker* picker) {
  if (picker == nullptr) return;
  std::optional<ui::FolderChoice> choice = picker->poll();
  if (!choice) return;
  if (!choice->folder) {
    if (!choice->status.empty()) shell::set_status(app, choice->status);
    return;
  }
  // The shell's own rule takes the folder: it changes and writes the settings.
  struct Chosen final : shell::FolderPicker {
    std::optional<std::string> folder;
    std::optional<std::string> pick_folder() override { return std::move(folder); }
  } chosen;
  chosen.folder = std::move(choice->folder);
  shell::pick_face_pack(app, chosen);
}

// ---- Side panel ----

void nav_bar(bool can_back, bool can_forward, bool can_reload, FrameRequests& requests) {
  struct Entry {
    const char* glyph;
    bool enabled;
    const char* on;
    const char* off;
    bool* slot;
  };
  // Each row carries a pointer to its own request flag, which lets one loop serve all three
  // buttons.
  const Entry entries[] = {
      {"⬅", can_back, "Voltar", "Nenhum item anterior", &requests.back},
      {"➡", can_forward, "Avançar", "Nenhum item seguinte", &requests.forward},
      {"↻", can_reload, "Recarregar da memória", "Nada para recarregar", &requests.reload},
  };
  ImGui::PushFont(ui::font(ui::FontRole::Glyph));
  bool first = true;
  for (const Entry& e : entries) {
    if (!first) ImGui::SameLine();
    first = false;
    ImGui::BeginDisabled(!e.enabled);
    const bool clicked = ImGui::Button(e.glyph, ImVec2(28_scaled, 22_scaled));
    note_item(e.glyph);
    ImGui::EndDisabled();
    // The hover text must not use the glyph font, so it is popped here and pushed again for the
    // next button. Each pass thus ends with the font it began with, and the pop after the loop
    // removes the last one.
    ImGui::PopFont();
    ui::hover_text(e.enabled ? e.on : e.off, true);
    ImGui::PushFont(ui::font(ui::FontRole::Glyph));
    if (clicked && e.enabled) *e.slot = true;
  }
  ImGui::PopFont();
}

void connection_panel(App& app, FrameRequests& requests) {
  ui::label("CONEXÃO COM O JOGO", ui::LabelStyle::Strong);
  space(6);
  const ConnectionState state = app.connection;
  const ColouredText line = connection_line(state);
  coloured(line.text, line.colour);
  if (const auto text = connect_button_text(state, !app.skipped_pids.empty())) {
    if (button(*text)) requests.connect = true;
  }
  // The heading and buttons appear only if there is a process to choose.
  if (shows_candidates(state) && !app.attach_candidates.empty()) {
    ui::label("Ligar a:");
    for (std::size_t i = 0; i < app.attach_candidates.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      if (button(candidate_text(app.attach_candidates[i]))) {
        requests.attach_pid = app.attach_candidates[i].pid;
      }
      ImGui::PopID();
    }
  }
  wrapped_checkbox("Conectar automaticamente", &app.auto_connect);
  // The test comes before the call that draws, so the button does not exist at all where a reload
  // is not offered.
  if (shows_reload_save(state, app.lists_status) && button("↻ Recarregar Save")) {
    requests.load_lists = true;
  }
}

namespace {

// The connection panel in a framed group with a margin of 6 points on every side.
void framed_connection_panel(App& app, FrameRequests& requests) {
  const float margin = 6_scaled;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  // The frame's size is known only once its contents are laid out, yet it must lie beneath them.
  // Contents go into channel 1, the frame into channel 0, and the merge puts them in that order. A
  // draw list's own channels cannot be nested, so connection_panel must not split them again.
  draw->ChannelsSplit(2);
  draw->ChannelsSetCurrent(1);
  ImGui::SetCursorScreenPos(ImVec2(start.x + margin, start.y + margin));
  ImGui::BeginGroup();
  ImGui::PushTextWrapPos(start.x + width - margin);
  connection_panel(app, requests);
  ImGui::PopTextWrapPos();
  ImGui::EndGroup();
  // The group just ended is the last item, so its rectangle covers all the contents.
  const float bottom = ImGui::GetItemRectMax().y + margin;
  // A label wider than the panel widens the frame up to the panel's edge, not past it.
  const float right = std::clamp(ImGui::GetItemRectMax().x + margin, start.x + width,
                                 ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x);
  draw->ChannelsSetCurrent(0);
  const ImVec2 end(right, bottom);
  const float rounding = ImGui::GetStyle().FrameRounding;
  draw->AddRectFilled(start, end, ImGui::GetColorU32(ImGuiCol_FrameBg), rounding);
  draw->AddRect(start, end, ImGui::GetColorU32(ImGuiCol_Border), rounding);
  draw->ChannelsMerge();
  note_rect("##connection_frame", start, end);
  // The contents were drawn inset by the margin. This returns to the left edge below the frame,
  // and the empty item makes the layout count the frame's full width and height.
  ImGui::SetCursorScreenPos(ImVec2(start.x, bottom));
  ImGui::Dummy(ImVec2(width, 0.0f));
}

// The toolkit widens a selectable by the item spacing; this makes the whole button 30 points.
float page_button_height() {
  return ui::scaled(kPageButtonHeight) - ImGui::GetStyle().ItemSpacing.y;
}

void page_button(App& app, Page page, std::string_view text, FrameRequests& requests) {
  if (selectable(text, app.page == page, ImVec2(0, page_button_height()))) {
    app.page = page;
    // Set on every click, even on the page already showing, and the selected tab is left as it is.
    requests.page_clicked = true;
  }
}

}  // namespace

void left_panel(App& app, FrameRequests& requests, shell::UiStore& store) {
  space(8);
  ui::truncated_text(shell::window_title(app.game_build, std::nullopt));
  space(12);
  // Read before any control of this panel is drawn, so all three buttons answer for the same
  // state.
  const NavAbility nav = nav_ability(app);
  nav_bar(nav.back, nav.forward, nav.reload, requests);
  ImGui::Separator();
  space(8);
  ui::label("CONSULTAR", ui::LabelStyle::Strong);
  for (const Page p : {Page::Players, Page::Staff, Page::Clubs}) {
    page_button(app, p, shell::page_button_text(p), requests);
  }
  space(12);
  ui::label("GESTÃO", ui::LabelStyle::Strong);
  page_button(app, Page::Manager, shell::page_button_text(Page::Manager), requests);
  // This entry is marked by the tab on view, not by the page, so it can be lit together with a
  // page button.
  if (selectable("Seu Clube", my_club_selected(app), ImVec2(0, page_button_height()))) {
    click_my_club(app, store);
  }
  ui::hover_text("Abrir o clube do seu técnico");
  // The best-eleven page has no control of its own elsewhere.
  page_button(app, Page::BestXi, "Melhor Onze", requests);
  space(20);
  framed_connection_panel(app, requests);
}

// ---- Bottom panel ----

void status_bar(const App& app, MonoTime now) {
  const ColouredText connection = status_connection_text(app);
  coloured(connection.text, connection.colour);
  // Belongs to the item just drawn, so it must stay ahead of the separator.
  if (const auto hover = recognition_hover(app)) ui::hover_text(*hover);
  row_separator();
  if (const auto counts = save_counts_text(app)) {
    ImGui::TextUnformatted(counts->c_str());
    row_separator();
  }
  if (const auto note = status_note(app, now)) {
    if (note->warning) {
      coloured(note->text, kOrange);
    } else {
      ui::truncated_text(note->text);
    }
    if (note->hover) ui::hover_text(*note->hover);
  } else {
    // The separator before this left the row open; without a note, the new line closes it.
    ImGui::NewLine();
  }
}

namespace {

void bottom_panel(const App& app, MonoTime now) {
  // While the lists load, the bar takes the whole panel, so status messages and the connection
  // text are not shown.
  if (app.lists_status.kind == shell::ListsStatus::Kind::Loading) {
    ui::label("Carregando o save…");
    ImGui::SameLine();
    ImGui::ProgressBar(loading_fraction(app.lists_status),
                       ImVec2(ui::scaled(kLoadingBarWidth), 0.0f));
  } else {
    status_bar(app, now);
  }
}

}  // namespace

// ---- Central panel ----

void manager_card(App& app, shell::UiStore& store, FrameRequests& requests) {
  if (const auto text = manager_card_text(app)) {
    ui::label(*text);
    return;
  }
  // Tested before the profile, so a reload shows the spinner even if an older profile is still
  // held.
  if (app.manager_requested) {
    ui::spinner();
    return;
  }
  if (!app.manager_profile) return;
  // The target describes the record that the edits appended next belong to.
  requests.edit_target = shell::staff_edit_batch(*app.manager_profile, true);
  append_edits(requests, manager_profile_page(app, store));
}

void edit_mode_banner(App& app, shell::UiStore& store, FrameRequests& requests) {
  if (shell::writes_awaiting(app)) {
    ui::spinner();
    ImGui::SameLine();
    ui::label("Aplicando as alterações na memória do jogo…");
  } else {
    ui::label(banner_status_text(app));
  }
  row_separator();
  // Read once, so the disabled look and the click test below rest on the same answer.
  const std::optional<std::string> reason = shell::undo_unavailable_text(app);
  ImGui::BeginDisabled(reason.has_value());
  const bool undo = button(undo_button_text(app));
  ImGui::EndDisabled();
  ui::hover_text(undo_hover_text(app), true);
  if (undo && !reason) requests.undo = true;
  ImGui::SameLine();
  if (button("Histórico de alterações")) app.history_window.open = true;
  ImGui::SameLine();
  top_bar_buttons(app, store);
}

TabStripAnswer tab_strip(const std::string& header, App& app, FrameRequests& requests) {
  TabStripAnswer answer;
  const std::string head = shown(header);
  // As wide as its own text, because a selectable would otherwise fill the row and leave no space
  // for the tabs.
  if (ImGui::Selectable(head.c_str(), !app.selected_tab.has_value(), 0,
                        ImVec2(ImGui::CalcTextSize(head.c_str()).x, 0))) {
    app.selected_tab.reset();
    // The selection is cleared here, but the history entry is left to central_panel through
    // back_to_results.
    answer.results_chosen = true;
  }
  note_item(header);
  // The toolkit adds the item spacing to a selectable's height: with a spacing of 4, asking for 18
  // gives 22. A line of text is the lower limit.
  const float height =
      std::max(22_scaled - ImGui::GetStyle().ItemSpacing.y, ImGui::GetTextLineHeight());
  for (std::size_t i = 0; i < app.profile_tabs.size(); ++i) {
    const shell::ProfileTab& tab = app.profile_tabs[i];
    // Tabs of other pages are skipped, but i still counts the whole list, so it can be passed to
    // click_tab and close_tab unchanged.
    if (shell::page_of_kind(tab.kind) != app.page) continue;
    ImGui::SameLine();
    // Two records may share a name, and the index keeps their tabs apart.
    ImGui::PushID(static_cast<int>(i));
    const std::string text = shown(tab_label(tab));
    const float width = std::min(ImGui::CalcTextSize(text.c_str()).x, 360_scaled);
    const bool clicked = ImGui::Selectable(text.c_str(), app.selected_tab == i, 0,
                                           ImVec2(width, height));
    note_item(tab_label(tab));
    if (clicked) {
      if (in_close_area(ImGui::GetIO().MousePos.x, ImGui::GetItemRectMax().x, ui::current_zoom())) {
        // Only noted here. Erasing inside the loop would shift the remaining tabs and leave the
        // tab reference dangling, so central_panel closes it after the strip is drawn.
        answer.close = i;
      } else {
        click_tab(app, i, requests);
      }
    }
    ImGui::PopID();
  }
  return answer;
}

namespace {

std::size_t result_count(Page page, const shell::FrameResults& results) {
  switch (page) {
    case Page::Players:
      return results.players.size();
    case Page::Staff:
      return results.staff.size();
    case Page::Clubs:
      return results.clubs.size();
    case Page::BestXi:
    case Page::Manager:
      break;
  }
  return 0;
}

void profile_body(App& app, shell::UiStore& store, FrameRequests& requests) {
  const ProfileView view = profile_view(app);
  // Needs a valid selection, as the index is used before the view is examined. central_panel calls
  // this only when profile_view is not None, which guarantees it; the matching view also
  // guarantees that the profile slot used below is filled.
  const shell::ProfileTab& tab = app.profile_tabs[*app.selected_tab];
  switch (view) {
    case ProfileView::Club:
      requests.edit_target = club_edit_batch(*app.club_profile, app.game_build);
      append_edits(requests, club_profile_page(app, store, requests));
      break;
    case ProfileView::Staff:
      requests.edit_target = shell::staff_edit_batch(*app.staff_profile, false);
      append_edits(requests, staff_profile_page(app, store));
      break;
    case ProfileView::Player:
      requests.edit_target = shell::player_edit_batch(*app.player_profile);
      append_edits(requests, player_profile_page(app, store));
      break;
    case ProfileView::Unavailable:
      ui::label(profile_unavailable_text(tab.kind));
      break;
    case ProfileView::None:
      break;
  }
}

}  // namespace

void central_panel(App& app, shell::UiStore& store, FrameRequests& requests,
                   const shell::FrameResults& results) {
  edit_mode_banner(app, store, requests);
  if (app.notice) {
    ui::label(*app.notice, ui::LabelStyle::Error);
    ImGui::SameLine();
    if (button("Dispensar")) app.notice.reset();
  }
  ImGui::Separator();
  // The banner and any notice are shown even without a build; pages, filters and tabs are not.
  if (!app.game_build) {
    ui::label("Aguardando o fm.exe…");
    return;
  }
  switch (app.page) {
    case Page::BestXi:
      best_xi_page(app, requests);
      return;
    case Page::Manager:
      // A child window gives the page its own scrolling, so the banner above stays in place.
      // EndChild is due whatever BeginChild returns.
      ImGui::BeginChild("##manager");
      manager_card(app, store, requests);
      ImGui::EndChild();
      return;
    case Page::Players:
    case Page::Staff:
    case Page::Clubs:
      search_filters(app, app.page);
      break;
  }
  space(4);
  const TabStripAnswer strip =
      tab_strip(fmt::format("Resultados ({})", result_count(app.page, results)), app, requests);
  bool closed_to_results = false;
  // Runs before the body is chosen, so closing the tab on view brings back the results in this
  // same frame. If another tab stays selected, nothing goes into the history.
  if (strip.close) closed_to_results = close_tab(app, *strip.close);
  if (strip.results_chosen || closed_to_results) back_to_results(app);
  space(4);
  using Kind = shell::ListsStatus::Kind;
  // Loaded lists are enough by themselves, which keeps results and profiles readable after the
  // game has closed.
  if (app.lists_status.kind == Kind::Loaded || app.connection == ConnectionState::Connected) {
    // The order decides what is shown: loading lists first, then a pending detail, then the
    // selected profile, and the results table only when none of these applies.
    if (app.lists_status.kind == Kind::Loading) {
      ui::label("Carregando o cache de registros…");
    } else if (app.detail_loading) {
      ui::spinner();
    } else if (profile_view(app) != ProfileView::None) {
      profile_body(app, store, requests);
    } else if (const auto row = results_table(app, store, app.page, results)) {
      if (app.page == Page::Players) requests.open_player_result = row;
      if (app.page == Page::Staff) requests.open_staff_result = row;
      if (app.page == Page::Clubs) requests.open_club_result = row;
    }
  } else {
    ui::label(central_waiting_text(app.connection));
  }
}

void draw_panels(App& app, shell::UiStore& store, FrameRequests& requests,
                 const shell::FrameResults& results, PanelContext& context, PanelLayout& layout) {
  take_folder_choice(app, context.folder_picker);
  menu_bar(app, requests, context);

  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const ImVec2 origin = viewport->WorkPos;  // below the menu bar
  const ImVec2 size = viewport->WorkSize;
  const float bottom_h = bottom_panel_height();
  // At least one pixel, because the toolkit takes a size of zero as a wish to fit the contents.
  const float middle_h = std::max(1.0f, size.y - bottom_h);

  const float zoom = ui::current_zoom();
  const float min_w = ui::scaled(kLeftMinWidth);
  // The left panel may take 60% of the width, but never less than its minimum, since clamp needs
  // its lower limit not to exceed the upper one.
  const float max_w = std::max(min_w, size.x * 0.6f);
  // The stored width is in points: 200 at a zoom of 1.25 is drawn as 250 pixels, and dividing by
  // the zoom afterwards gives 200 again, so the panel scales with the zoom.
  const float left_w = std::clamp(layout.left_width * zoom, min_w, max_w);
  ImGui::SetNextWindowPos(origin);
  ImGui::SetNextWindowSize(ImVec2(left_w, middle_h));
  // Equal lower and upper heights leave only the width free to drag.
  ImGui::SetNextWindowSizeConstraints(ImVec2(min_w, middle_h), ImVec2(max_w, middle_h));
  float drawn_w = left_w;
  if (ImGui::Begin("##left_panel", nullptr, kPanelFlags)) {
    left_panel(app, requests, store);
  }
  // Read back after Begin because a drag may have changed it. Storing the result is what keeps the
  // new width for the next frame.
  drawn_w = ImGui::GetWindowWidth();
  // The toolkit wants an End for every Begin, even when Begin returns false, so it stands outside
  // the condition here and for the other panels.
  ImGui::End();
  layout.left_width = drawn_w / zoom;

  ImGui::SetNextWindowPos(ImVec2(origin.x, origin.y + middle_h));
  ImGui::SetNextWindowSize(ImVec2(size.x, bottom_h));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8_scaled, 4_scaled));
  if (ImGui::Begin("##bottom_panel", nullptr,
                   kPanelFlags | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar)) {
    bottom_panel(app, context.now);
  }
  ImGui::End();
  ImGui::PopStyleVar();

  // Placed by the width really drawn, not the one asked for, so no gap or overlap appears while
  // the left panel is dragged.
  ImGui::SetNextWindowPos(ImVec2(origin.x + drawn_w, origin.y));
  ImGui::SetNextWindowSize(ImVec2(std::max(1.0f, size.x - drawn_w), middle_h));
  if (ImGui::Begin("##central_panel", nullptr, kPanelFlags | ImGuiWindowFlags_NoResize)) {
    central_panel(app, store, requests, results);
  }
  ImGui::End();

  floating_windows(app, store, requests);
}

}  // namespace velquor::app
