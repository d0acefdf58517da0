// The history window's decisions: which items it lists and in what order, its buttons and their
// reasons, and the texts of the rows and details.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history_page/history_page.hpp"
#include "game_identity/builds.hpp"

namespace velquor::history_page {
namespace {

using edit_history::AttemptKind;
using edit_history::AttemptStatus;
using edit_history::EditTargetKind;

// Both item() and context() use this id, so an unchanged item belongs to the current session.
// Tests make an older one by changing session_id.
constexpr SessionId kSession = 3;

// Needs a recorded build of exactly this name, because the lookup's result is dereferenced
// directly.
game_identity::GameBuild fm27() { return game_identity::game_build_of(*game_identity::recorded_build_named("FM27_STEAM")); }

// The baseline for these tests: a player edit of the current session with a UID, a usable address
// and one physical change. Tests alter single fields from here. The status argument sets only the
// item's own status; the attempt below stays Confirmed whatever is passed, so a test that needs a
// matching attempt must change it too.
HistoryItem item(edit_history::ActionId id, ItemStatus status = ItemStatus::Applied) {
  HistoryItem out;
  out.title = "Zé Ninguém";
  out.uid = 12345;
  out.build = fm27();
  out.entity = {0x30000000, 7};
  out.kind = EditTargetKind::Player;
  out.label = "Finalização";
  out.before = "12";
  out.after = "15";
  out.action_id = id;
  out.session_id = kSession;
  out.status = status;
  HistoryGroup group;
  group.label = "Finalização";
  group.before = "12";
  group.after = "15";
  group.old_bytes = {60};
  group.new_bytes = {75};
  group.address = 0x30000abc;
  // The order is message, start, finish, kind, status. The times are milliseconds since 1970, so
  // 1'000 is shown as 00:00:01 and 2'000 as 00:00:02.
  group.attempts.push_back({std::nullopt, 1'000, 2'000, AttemptKind::Apply, AttemptStatus::Confirmed});
  out.groups.push_back(group);
  return out;
}

// Reduces the matches to their action ids, so that one vector comparison checks both which items
// pass and in which order.
std::vector<edit_history::ActionId> shown(const HistoryPageState& state, const HistoryPageContext& context,
                                          const std::vector<HistoryItem>& items) {
  std::vector<edit_history::ActionId> out;
  for (const HistoryItem* i : history_matches(state, context, items)) out.push_back(i->action_id);
  return out;
}

// Leaves the current record, the next undo and the undo block unset; tests fill in what they need.
HistoryPageContext context() {
  HistoryPageContext c;
  c.session_id = kSession;
  c.can_open_profiles = true;
  return c;
}

TEST(HistoryFilter, StartsWithEverythingOfTheSessionShown) {
  const HistoryPageState state;
  EXPECT_TRUE(state.query.empty());
  // The joined condition fails if even one of the three flags starts as true. With include_ended
  // off, ended items start out hidden.
  EXPECT_FALSE(state.open || state.only_current || state.include_ended);
  EXPECT_EQ(state.status_filter, HistoryStatusFilter::All);
  EXPECT_EQ(status_filter_entry(HistoryStatusFilter::NeedsAttention), "Precisa de atenção");
}

TEST(HistoryFilter, StatusFilterTable) {
  using S = ItemStatus;
  // The four groups hold 2, 1, 1 and 6 statuses, ten in all, so every status from 0 to 9 belongs
  // to exactly one filter besides All.
  const std::vector<std::pair<HistoryStatusFilter, std::vector<S>>> table{
      {HistoryStatusFilter::Pending, {S::Applying, S::Undoing}},
      {HistoryStatusFilter::Applied, {S::Applied}},
      {HistoryStatusFilter::Undone, {S::Undone}},
      {HistoryStatusFilter::NeedsAttention,
       {S::PartlyApplied, S::Refused, S::Unconfirmed, S::PartlyUndone, S::UndoRefused,
        S::UndoUnconfirmed}},
  };
  for (const auto& [filter, included] : table) {
    // Walks the numeric values of the enum, so statuses left out of a filter are checked as well
    // as those in it. A status numbered above 9 would go untested until this bound is raised.
    for (int s = 0; s <= 9; ++s) {
      const auto status = static_cast<S>(s);
      const bool expected = std::find(included.begin(), included.end(), status) != included.end();
      EXPECT_EQ(status_filter_includes(filter, status), expected)
          << status_filter_entry(filter) << " " << s;
      EXPECT_TRUE(status_filter_includes(HistoryStatusFilter::All, status));
    }
  }
}

// An item counts as ended in two ways: its session id differs from the context's, or it carries an
// end reason. Item 1 takes the first way and item 2 the second. The ids go in as 1, 4, 2, 5, so
// the expected descending order cannot come from the input order.
TEST(HistoryFilter, EndedSessionsNewestFirstAndEmptyStates) {
  std::vector<HistoryItem> items{item(1), item(4), item(2), item(5)};
  items[0].session_id = kSession - 1;  // an older session
  items[2].end_reason = "Conexão perdida";
  HistoryPageState state;
  EXPECT_EQ(shown(state, context(), items), (std::vector<edit_history::ActionId>{5, 4}));
  state.include_ended = true;
  EXPECT_EQ(shown(state, context(), items), (std::vector<edit_history::ActionId>{5, 4, 2, 1}));

  // The first number is how many items exist, the second how many pass the filters. With none at
  // all, the "no history" text wins over "no match"; a single visible item means no empty-state
  // text.
  EXPECT_EQ(history_empty_state(0, 0), kNoHistory);
  EXPECT_EQ(history_empty_state(3, 0), kNoMatch);
  EXPECT_EQ(history_empty_state(3, 1), std::nullopt);
}

TEST(HistoryFilter, OnlyTheCurrentRecord) {
  const HistoryItem base = item(1);
  // Built from the item's own fields, so the two identities agree until a case changes one of
  // them.
  edit_history::EditBatch current{base.title, base.uid, base.build, base.entity, base.kind};
  HistoryPageState state;
  state.only_current = true;
  // Calls the matcher for one item with an empty query, so that the search cannot decide the
  // result.
  auto passes = [&](const edit_history::EditBatch* shown_record, const HistoryItem& i) {
    HistoryPageContext c = context();
    c.current = shown_record;
    return history_item_matches(state, c, "", i);
  };
  // With no record on display, the toggle hides every item instead of being ignored.
  EXPECT_FALSE(passes(nullptr, base));
  EXPECT_TRUE(passes(&current, base));

  struct Case {
    const char* what;
    void (*change)(HistoryItem&);
    bool passes;
  };
  // Each case changes one field of a matching item. Address, kind, UID, store and the way the
  // build was recognised must all agree, while the tab key may differ and the item still counts as
  // the same record.
  const std::vector<Case> cases{
      {"other tab key", [](HistoryItem& i) { i.entity.index = 99; }, true},
      {"other address", [](HistoryItem& i) { i.entity.address += 8; }, false},
      {"other kind", [](HistoryItem& i) { i.kind = EditTargetKind::Staff; }, false},
      {"no uid", [](HistoryItem& i) { i.uid.reset(); }, false},
      {"other uid", [](HistoryItem& i) { i.uid = 1; }, false},
      {"other store", [](HistoryItem& i) { i.build.store = game_identity::Storefront::Epic; }, false},
      {"map found by scanning",
       [](HistoryItem& i) {
         i.build.recognition =
             game_identity::BuildRecognition::detected(game_identity::DetectionQuality::MatchesRecorded);
       },
       false},
  };
  for (const Case& c : cases) {
    HistoryItem changed = base;
    c.change(changed);
    EXPECT_EQ(passes(&current, changed), c.passes) << c.what;
  }
  // Two missing UIDs compare as equal, so a record without one still matches its own history.
  // Opening a profile is stricter and requires a UID.
  current.uid.reset();
  HistoryItem no_uid = base;
  no_uid.uid.reset();
  EXPECT_TRUE(passes(&current, no_uid));
}

TEST(HistoryFilter, SearchTexts) {
  HistoryItem player = item(1);
  HistoryItem club = item(2, ItemStatus::Refused);
  club.title = "Benfica";
  club.kind = EditTargetKind::Club;
  club.uid = 777;
  // Both labels change, so that no "Finalização" stays in the club for that query to find.
  club.label = club.groups[0].label = "Orçamento";
  club.groups[0].attempts[0].status = AttemptStatus::RefusedBeforeWrite;
  club.groups[0].attempts[0].message = "A memória mudou desde a leitura";
  HistoryItem manager = item(3);
  manager.kind = EditTargetKind::Manager;
  manager.uid.reset();
  manager.title = "Mister";
  manager.note = "endereço inválido";
  const std::vector<HistoryItem> items{player, club, manager};

  // Ids are expected newest first, although the items go in as 1, 2, 3. Items 1 and 3 both hold a
  // Confirmed attempt, which makes the empty result for "confirmadas" meaningful. "aplicada" finds
  // the same two through their item status.
  const std::vector<std::pair<std::string, std::vector<edit_history::ActionId>>> table{
      {"", {3, 2, 1}},
      {"  JOGADOR  ", {1}},
      {"\u00a0zé\u3000", {1}},       // Unicode spaces trimmed
      {"ZÉ NINGUÉM", {1}},           // Unicode lower-casing
      {"12345", {1}},
      {"234", {1}},                  // the UID's digits
      {"recusada", {2}},             // the item's status label
      {"confirmadas", {}},           // an attempt's status label is not searched
      {"memória mudou", {2}},        // an attempt's message is
      {"técnico (você)", {3}},
      {"inválido", {3}},             // the note
      {"orçamento", {2}},
      {"finalização", {3, 1}},
      {"aplicada", {3, 1}},
  };
  HistoryPageState state;
  for (const auto& [query, ids] : table) {
    state.query = query;
    EXPECT_EQ(shown(state, context(), items), ids) << query;
  }
  std::vector<HistoryItem> ended{item(4)};
  ended[0].end_reason = "Save descarregado ou substituído";
  // The end reason is searchable, but the item has to get past the session filter first, hence
  // include_ended.
  state.include_ended = true;
  state.query = "descarregado";
  EXPECT_EQ(shown(state, context(), ended), (std::vector<edit_history::ActionId>{4}));
}

TEST(HistoryButtons, UndoAndOpenProfileReasons) {
  HistoryPageContext c = context();
  EXPECT_EQ(undo_button(c), (ButtonState{false, std::string(kNothingToUndo)}));
  c.next_undo = "Zé Ninguém: Finalização";
  EXPECT_EQ(undo_button(c), (ButtonState{true, std::nullopt}));
  EXPECT_EQ(next_undo_text(c), "Próxima: Zé Ninguém: Finalização");
  // A block outranks an available undo: its text becomes the button's reason, and the line naming
  // the next undo disappears.
  c.undo_blocked = "Aguardando a confirmação das gravações";
  EXPECT_EQ(undo_button(c), (ButtonState{false, c.undo_blocked}));
  EXPECT_EQ(next_undo_text(c), std::nullopt);

  const HistoryPageContext open = context();
  HistoryPageContext offline = context();
  offline.can_open_profiles = false;
  struct Case {
    const char* what;
    void (*change)(HistoryItem&);
    const HistoryPageContext* ctx;
    std::optional<std::string_view> reason;
  };
  // Some rows break two conditions at once to fix which reason wins. "ended" is also offline yet
  // reports the ended session, and "offline" also lacks a UID yet reports being offline. Identity
  // is therefore judged last. Usable addresses run from 0x10001 to 0x7FFFFFFFFFFE; the values just
  // outside are refused, as is UID 0.
  const std::vector<Case> cases{
      {"fine", [](HistoryItem&) {}, &open, std::nullopt},
      {"lowest address", [](HistoryItem& i) { i.entity.address = 0x10001; }, &open, std::nullopt},
      {"highest address", [](HistoryItem& i) { i.entity.address = 0x7FFFFFFFFFFE; }, &open,
       std::nullopt},
      {"ended", [](HistoryItem& i) { i.end_reason = "x"; }, &offline, kEndedSessionReason},
      {"older session", [](HistoryItem& i) { i.session_id = 1; }, &open, kEndedSessionReason},
      {"offline", [](HistoryItem& i) { i.uid.reset(); }, &offline, kOfflineReason},
      {"no uid", [](HistoryItem& i) { i.uid.reset(); }, &open, kNoIdentityReason},
      {"uid 0", [](HistoryItem& i) { i.uid = 0; }, &open, kNoIdentityReason},
      {"low address", [](HistoryItem& i) { i.entity.address = 0x10000; }, &open, kNoIdentityReason},
      {"high address", [](HistoryItem& i) { i.entity.address = 0x7FFFFFFFFFFF; }, &open,
       kNoIdentityReason},
  };
  for (const Case& k : cases) {
    HistoryItem i = item(1);
    k.change(i);
    const ButtonState b = open_profile_button(i, *k.ctx);
    // The button is enabled exactly when there is no reason, so a disabled one can always explain
    // itself.
    EXPECT_EQ(b.enabled, !k.reason) << k.what;
    EXPECT_EQ(b.reason, k.reason ? std::optional<std::string>(*k.reason) : std::nullopt) << k.what;
  }
  const OpenProfile action = open_profile_action(item(1));
  EXPECT_EQ(action.uid, 12345u);
  EXPECT_EQ(action.entity, (person::EntityRef{0x30000000, 7}));
}

TEST(HistoryTexts, RowsAndLayout) {
  HistoryItem i = item(1);
  EXPECT_EQ(kind_and_uid_text(i), "Jogador · UID 12345");
  i.kind = EditTargetKind::Staff;
  EXPECT_EQ(kind_and_uid_text(i), "Funcionários · UID 12345");
  // Without a UID the whole text is replaced, the kind included.
  i.uid.reset();
  EXPECT_EQ(kind_and_uid_text(i), "unavailable");
  // The limit is inclusive: a width of exactly 650 still stacks the row.
  EXPECT_TRUE(stacked_row(650.0f));
  EXPECT_FALSE(stacked_row(651.0f));
  EXPECT_EQ(before_after_labels("12", "15"), (std::pair<std::string, std::string>{"Antes: 12", "Depois: 15"}));
}

TEST(HistoryTexts, HexPreview) {
  EXPECT_EQ(hex_preview(Bytes{0x01, 0x02, 0x0A, 0xFF}), "01 02 0A FF (4 bytes)");
  EXPECT_EQ(hex_preview(Bytes{}), " (0 bytes)");
  Bytes bytes(40);
  for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<std::uint8_t>(k);
  const std::string long_text = hex_preview(bytes);
  // Each byte takes two digits and a blank, so byte k starts at offset 3k: byte 30 (1E) is at 90.
  EXPECT_EQ(long_text.substr(0, 12), "00 01 02 03 ");
  // 32 pairs and their 31 blanks, then the count.
  EXPECT_EQ(long_text.substr(90), "1E 1F … (40 bytes no total; mostrando os primeiros 32)");
  // Exactly 32 bytes still fit without the ellipsis. The last one, 1F, starts at 31 × 3 = 93.
  EXPECT_EQ(hex_preview(ByteView(bytes).first(32)).substr(93), "1F (32 bytes)");
}

TEST(HistoryTexts, UtcTimestamps) {
  // Milliseconds are rounded down, not towards zero: -1 already belongs to the previous second,
  // and -1001 falls one second before -1000. In the 2024 row, 3723456 ms after midnight is 1 h 2
  // min 3.456 s, shown as 01:02:03. The year 2000 row covers a century year that is a leap year.
  const std::vector<std::pair<WallTime, std::string>> table{
      {0, "1970-01-01 00:00:00 UTC"},
      {999, "1970-01-01 00:00:00 UTC"},
      {-1, "1969-12-31 23:59:59 UTC"},
      {-1000, "1969-12-31 23:59:59 UTC"},
      {-1001, "1969-12-31 23:59:58 UTC"},
      {1709164800000 + 3723456, "2024-02-29 01:02:03 UTC"},
      {951782400000, "2000-02-29 00:00:00 UTC"},
      {-62135596800000, "0001-01-01 00:00:00 UTC"},
      {-62162035200001, "0000-02-29 23:59:59 UTC"},  // before the first 400-year cycle
      {253402300799000, "9999-12-31 23:59:59 UTC"},
  };
  for (const auto& [time, text] : table) EXPECT_EQ(format_utc_timestamp(time), text) << time;
}

TEST(HistoryTexts, BadgeColoursByStatusAndTheme) {
  // Statuses share colours by group: work in progress, completed, needing attention. Each pair of
  // lines takes two statuses of one group, the first with the flag true for the light shade, the
  // second with false for the dark one.
  EXPECT_EQ(item_status_colour(ItemStatus::Undoing, true), rgb(0x91, 0xC8, 0xFF));
  EXPECT_EQ(item_status_colour(ItemStatus::Applying, false), rgb(0x00, 0x46, 0x91));
  EXPECT_EQ(item_status_colour(ItemStatus::Undone, true), rgb(0x82, 0xE1, 0xA5));
  EXPECT_EQ(item_status_colour(ItemStatus::Applied, false), rgb(0x00, 0x64, 0x2D));
  EXPECT_EQ(item_status_colour(ItemStatus::UndoRefused, true), rgb(0xFF, 0xC3, 0x73));
  EXPECT_EQ(item_status_colour(ItemStatus::PartlyApplied, false), rgb(0x87, 0x3C, 0x00));
}

TEST(HistoryTexts, AttemptsView) {
  HistoryItem i = item(1, ItemStatus::UndoUnconfirmed);
  i.end_reason = "Conexão perdida";
  i.note = "o endereço mudou";
  // 86'400'000 ms is one full day, hence 1970-01-02. The missing finish time must leave out the
  // "Concluída" line.
  i.groups[0].attempts.push_back({std::string("falhou"), 86'400'000, std::nullopt, AttemptKind::Undo,
                                  AttemptStatus::UnconfirmedUnknown});
  // Copied after the second attempt was added, so both groups carry two attempts. push_back
  // accepts an element of the same vector even when it has to reallocate.
  i.groups.push_back(i.groups[0]);
  i.groups[1].label = "Cabeceio";
  // 40 bytes exceed the 32 that the preview shows, which brings the total into the text.
  i.groups[1].new_bytes = Bytes(40, 0xAB);
  const AttemptsView view = history_attempts_view(i);
  EXPECT_EQ(view.ended, "Sessão encerrada: Conexão perdida. Este registro não pode gravar nem abrir perfis.");
  EXPECT_EQ(view.note, "Desfazer indisponível: o endereço mudou");
  ASSERT_EQ(view.groups.size(), 2u);
  const GroupLines& g = view.groups[0];
  EXPECT_EQ(g.heading, "Alteração física 1: Finalização");
  EXPECT_EQ(g.before, "Antes: 12");
  ASSERT_EQ(g.attempts.size(), 2u);
  EXPECT_EQ(g.attempts[0].heading, "Aplicar · Confirmadas · 1970-01-01 00:00:01 UTC");
  EXPECT_EQ(g.attempts[0].finished, "Concluída: 1970-01-01 00:00:02 UTC");
  EXPECT_FALSE(g.attempts[0].message);
  EXPECT_EQ(g.attempts[1].heading,
            "Desfazer · Não confirmada — resultado desconhecido · 1970-01-02 00:00:00 UTC");
  EXPECT_FALSE(g.attempts[1].finished);
  EXPECT_EQ(g.attempts[1].message, "Mensagem / aviso da confirmação: falhou");
  EXPECT_EQ(g.address, "Endereço: 0x30000ABC");
  EXPECT_EQ(g.raw_before, "Bruto antes: 3C (1 bytes)");
  EXPECT_EQ(view.groups[1].heading, "Alteração física 2: Cabeceio");
  EXPECT_NE(view.groups[1].raw_after.find("(40 bytes no total"), std::string::npos);

  const AttemptsView plain = history_attempts_view(item(2));
  EXPECT_FALSE(plain.ended || plain.note);
}

TEST(HistoryWindow, SizesFromTheScreenArea) {
  // The maximum is the screen area less 24 by 40: 600 × 400 gives 576 × 360. The default size
  // follows it but stops at 920 × 540.
  const WindowSizes small = history_window_sizes(600, 400);
  EXPECT_EQ(small.default_width, 576);
  EXPECT_EQ(small.default_height, 360);
  EXPECT_EQ(small.max_width, 576);
  const WindowSizes large = history_window_sizes(3000, 2000);
  EXPECT_EQ(large.default_width, 920);
  EXPECT_EQ(large.default_height, 540);
  EXPECT_EQ(large.max_width, 2976);
  EXPECT_EQ(large.max_height, 1960);
  // Here the subtraction would leave 76 × 60, so the maximum is raised to 240 × 120 and does not
  // drop below the minimum width.
  const WindowSizes tiny = history_window_sizes(100, 100);
  EXPECT_EQ(tiny.max_width, 240);
  EXPECT_EQ(tiny.max_height, 120);
  EXPECT_EQ(tiny.min_width, 240);
}

}  // namespace
}  // namespace velquor::history_page
