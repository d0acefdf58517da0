// The "Histórico" window drawn under the headless toolkit: its empty states, the rows in both
// layouts, the details, and the undo and open-profile buttons with their reasons and actions.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "history_ui/history_window.hpp"
#include "ui/page_probe.hpp"

namespace velquor::history_ui {
namespace {

namespace hp = history_page;
using edit_history::HistoryItem;
using edit_history::ItemStatus;
using ui::headless::HeadlessUi;
using ui::headless::shown_text;

constexpr edit_history::WallTime kNoon2027 = 1'798'804'800'000;  // 2027-01-01 12:00:00 UTC

HistoryItem item(edit_history::ActionId id, std::string title, ItemStatus status) {
  HistoryItem it;
  it.title = std::move(title);
  it.uid = 4000 + static_cast<std::uint32_t>(id);
  it.entity = person::EntityRef{0x20000000 + id * 0x1000, id};
  it.kind = edit_history::EditTargetKind::Player;
  it.label = "Capacidade atual";
  it.before = "120";
  it.after = "140";
  it.action_id = id;
  it.session_id = 1;
  it.created = kNoon2027;
  it.status = status;
  edit_history::HistoryGroup group;
  group.label = "CA";
  group.before = "120";
  group.after = "140";
  group.address = 0x2000ABCD;
  group.old_bytes = {0x78, 0x00};
  group.new_bytes = {0x8C, 0x00};
  group.attempts.push_back({std::string("gravado e relido"), kNoon2027, kNoon2027 + 1000,
                            edit_history::AttemptKind::Apply,
                            edit_history::AttemptStatus::Confirmed});
  it.groups.push_back(group);
  return it;
}

struct Window {
  hp::HistoryPageState state;
  std::vector<HistoryItem> items;
  hp::HistoryPageContext context;
  std::vector<hp::HistoryPageAction> actions;

  Window() {
    state.open = true;
    context.session_id = 1;
    context.can_open_profiles = true;
  }
  std::function<void()> draw() {
    return [this] {
      hp::HistoryPageAction a = show_history_window(state, items, context);
      if (!std::holds_alternative<std::monostate>(a)) actions.push_back(std::move(a));
    };
  }
};

bool has(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// The line of the log that holds `part`.
std::string line_of(const std::string& text, std::string_view part) {
  const std::size_t at = text.find(part);
  if (at == std::string::npos) return {};
  const std::size_t start = text.rfind('\n', at);
  const std::size_t end = text.find('\n', at);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end == std::string::npos ? std::string::npos : end - start - 1);
}

// The controls that take clicks down the window's left edge (it opens at 60, 60).
std::vector<ui::headless::ProbedItem> controls(HeadlessUi& ui, Window& w) {
  return ui::headless::enabled_items_down(ui, w.draw(), 75.0f, 85.0f, 590.0f);
}

TEST(HistoryWindow, ClosedDrawsNothingOpenShowsTheEmptyStates) {
  HeadlessUi ui;
  Window w;
  w.state.open = false;
  EXPECT_FALSE(has(shown_text(ui, w.draw()), "Histórico"));
  w.state.open = true;
  std::string text = shown_text(ui, w.draw());
  EXPECT_TRUE(has(text, "Histórico"));
  EXPECT_TRUE(has(text, hp::kNoHistory));
  // Nothing to undo: the reason under the disabled button.
  EXPECT_TRUE(has(text, hp::kNothingToUndo));
  EXPECT_TRUE(has(text, "Todas"));
  EXPECT_TRUE(has(text, hp::kOnlyCurrentToggle));
  EXPECT_TRUE(has(text, hp::kIncludeEndedToggle));

  // Items only of an ended session: hidden until ended sessions are included.
  w.items.push_back(item(1, "Jogador Antigo", ItemStatus::Applied));
  w.items.back().end_reason = "Conexão perdida";
  text = shown_text(ui, w.draw());
  EXPECT_TRUE(has(text, hp::kNoMatch));
  EXPECT_FALSE(has(text, "Jogador Antigo"));
  w.state.include_ended = true;
  text = shown_text(ui, w.draw());
  EXPECT_TRUE(has(text, "Jogador Antigo"));
  EXPECT_TRUE(has(text, hp::kEndedSessionReason));  // its open-profile reason
}

TEST(HistoryWindow, RowsNewestFirstInColumnsOrStackedByWidth) {
  struct Case {
    ImVec2 display;
    bool columns;
  };
  for (const Case c : {Case{{1280, 800}, true}, Case{{600, 600}, false}}) {
    HeadlessUi ui(c.display);
    Window w;
    w.items = {item(1, "Primeiro", ItemStatus::Applied), item(2, "Segundo", ItemStatus::Refused)};
    const std::string text = shown_text(ui, w.draw());
    ASSERT_TRUE(has(text, "Primeiro"));
    EXPECT_LT(text.find("Segundo"), text.find("Primeiro"));
    EXPECT_TRUE(has(text, "2027-01-01 12:00:00 UTC"));
    EXPECT_TRUE(has(text, "Jogador · UID 4002"));
    EXPECT_TRUE(has(text, "Antes: 120"));
    EXPECT_TRUE(has(text, "Depois: 140"));
    EXPECT_TRUE(has(text, "Recusada"));
    // The log marks table cells with "|": four columns hold the title in a cell.
    EXPECT_EQ(has(line_of(text, "Segundo"), "| "), c.columns) << c.display.x;
  }
}

TEST(HistoryWindow, FiltersHideRowsAndTheSearchFindsStatusLabels) {
  HeadlessUi ui;
  Window w;
  w.items = {item(1, "Aplicado", ItemStatus::Applied), item(2, "Negado", ItemStatus::Refused)};
  w.state.query = "  recusada ";
  std::string text = shown_text(ui, w.draw());
  EXPECT_TRUE(has(text, "Negado"));
  EXPECT_FALSE(has(text, "Aplicado"));
  w.state.query.clear();
  w.state.status_filter = hp::HistoryStatusFilter::Undone;
  text = shown_text(ui, w.draw());
  EXPECT_TRUE(has(text, hp::kNoMatch));
  EXPECT_TRUE(has(text, "Desfeita"));  // the combo box's closed text
  // Only the current record, with no editable record shown: nothing.
  w.state.status_filter = hp::HistoryStatusFilter::All;
  w.state.only_current = true;
  EXPECT_TRUE(has(shown_text(ui, w.draw()), hp::kNoMatch));
}

TEST(HistoryWindow, UndoAndOpenProfileGiveTheirActions) {
  HeadlessUi ui;
  Window w;
  w.items = {item(7, "Craque", ItemStatus::Applied)};
  w.context.next_undo = "Craque: Capacidade atual";
  const std::string text = shown_text(ui, w.draw());
  EXPECT_TRUE(has(text, "Próxima: Craque: Capacidade atual"));
  EXPECT_FALSE(has(text, hp::kNothingToUndo));
  // Undo, the search field, the status combo, two check boxes, then the row's Abrir perfil and
  // its Detalhes.
  auto items = controls(ui, w);
  ASSERT_GE(items.size(), 2u);
  ui.click(items[0].at, w.draw());
  ASSERT_EQ(w.actions.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<hp::UndoLast>(w.actions[0]));

  const std::size_t before_open = items.size();
  ASSERT_GE(before_open, 3u);
  ui.click(items[before_open - 2].at, w.draw());
  ASSERT_EQ(w.actions.size(), 2u);
  const auto& open = std::get<hp::OpenProfile>(w.actions[1]);
  EXPECT_EQ(open.title, "Craque");
  EXPECT_EQ(open.uid, 4007u);
  EXPECT_EQ(open.entity.address, 0x20007000u);

  // The last control is the "Detalhes" section: opened, it shows the attempts, and its technical
  // section the raw bytes.
  ui.click(items[before_open - 1].at, w.draw());
  std::string details = shown_text(ui, w.draw());
  EXPECT_TRUE(has(details, hp::kAttemptsNotice.substr(0, 40)));
  EXPECT_TRUE(has(details, "Alteração física 1: CA"));
  EXPECT_TRUE(has(details, "Aplicar · Confirmadas · 2027-01-01 12:00:00 UTC"));
  EXPECT_TRUE(has(details, "Concluída: 2027-01-01 12:00:01 UTC"));
  EXPECT_TRUE(has(details, "Mensagem / aviso da confirmação: gravado e relido"));
  EXPECT_FALSE(has(details, "Bruto antes")) << details;
  // The technical section sits indented under the details.
  items = ui::headless::enabled_items_down(ui, w.draw(), 120.0f, items.back().at.y + 10, 590.0f);
  ASSERT_FALSE(items.empty());
  ui.click(items.back().at, w.draw());
  details = shown_text(ui, w.draw());
  EXPECT_TRUE(has(details, "Endereço: 0x2000ABCD"));
  EXPECT_TRUE(has(details, "Bruto antes: 78 00 (2 bytes)"));
  EXPECT_TRUE(has(details, "Bruto depois: 8C 00 (2 bytes)"));
}

TEST(HistoryWindow, DisabledButtonsShowTheirReasonsAndTakeNoClick) {
  HeadlessUi ui;
  Window w;
  w.items = {item(7, "Craque", ItemStatus::Applied)};
  w.context.next_undo = "Craque: Capacidade atual";
  const std::size_t enabled = controls(ui, w).size();
  w.context.undo_blocked = "Aguarde um save carregado antes de desfazer.";
  w.context.can_open_profiles = false;
  const std::string text = shown_text(ui, w.draw());
  EXPECT_TRUE(has(text, "Aguarde um save carregado antes de desfazer."));
  EXPECT_FALSE(has(text, "Próxima:"));
  EXPECT_TRUE(has(text, hp::kOfflineReason));
  EXPECT_EQ(controls(ui, w).size(), enabled - 2);
  EXPECT_TRUE(w.actions.empty());
}

}  // namespace
}  // namespace velquor::history_ui
