#pragma once
// What the "Histórico" window decides, without drawing: its state, which items it lists and in
// what order, the texts of every row and of the details, the undo and open-profile buttons with
// their reasons, the badge colours and the window's sizes. The drawing layer shows this and turns
// clicks into a HistoryPageAction for the shell.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/bytes.hpp"
#include "core/colour.hpp"
#include "edit_history/edit_history.hpp"
#include "edit_history/pending_edit.hpp"
#include "search_lists/search_lists.hpp"

namespace velquor::history_page {

using edit_history::EditBatch;
using edit_history::HistoryAttempt;
using edit_history::HistoryGroup;
using edit_history::HistoryItem;
using edit_history::ItemStatus;
using edit_history::SessionId;
using edit_history::WallTime;

inline constexpr std::string_view kWindowTitle = "Histórico";
inline constexpr std::string_view kUndoButton = "Desfazer a última";
inline constexpr std::string_view kNothingToUndo = "Nenhuma alteração confirmada para desfazer.";
inline constexpr std::string_view kSearchHint = "Buscar nomes, UID, campos, valores ou mensagens";
inline constexpr std::string_view kStatusComboId = "history_status";
inline constexpr std::string_view kOnlyCurrentToggle = "Só o registro atual";
inline constexpr std::string_view kIncludeEndedToggle = "Incluir sessões anteriores encerradas";
inline constexpr std::string_view kNoHistory =
    "Ainda não há histórico de edições. As edições enviadas aparecerão aqui.";
inline constexpr std::string_view kNoMatch = "Nenhum item do histórico corresponde a estes filtros.";
inline constexpr std::string_view kOpenProfileButton = "Abrir perfil";
inline constexpr std::string_view kEndedSessionReason =
    "Sessão encerrada: este registro é só de auditoria; os perfis não podem ser abertos.";
inline constexpr std::string_view kOfflineReason =
    "Abrir perfis não está disponível enquanto estiver desconectado ou carregando.";
inline constexpr std::string_view kNoIdentityReason =
    "É preciso um UID e um endereço válidos para abrir um perfil.";
inline constexpr std::string_view kDetailsSection = "Detalhes";
inline constexpr std::string_view kDetailsId = "details";
inline constexpr std::string_view kAttemptsNotice =
    "As confirmações descrevem os resultados informados, não uma transação atômica. Gravações não "
    "confirmadas ou interrompidas podem ter alterado a memória; confira o jogo antes de novas "
    "edições.";
inline constexpr std::string_view kTechnicalSection = "Informações técnicas (só leitura)";
inline constexpr std::string_view kTechnicalId = "technical";  // paired with the group's index
inline constexpr std::size_t kHexPreviewBytes = 32;
// Spaces, in points.
inline constexpr float kSpaceAfterUndo = 4.0f;
inline constexpr float kItemFrameMargin = 6.0f;
inline constexpr float kSpaceAfterItem = 5.0f;
// Rows of this width or less are stacked; wider ones have four columns.
inline constexpr float kStackedRowWidth = 650.0f;

enum class HistoryStatusFilter : std::uint8_t {
  All = 0,
  Pending = 1,
  Applied = 2,
  Undone = 3,
  NeedsAttention = 4,
};
inline constexpr std::array<HistoryStatusFilter, 5> kStatusFilters{
    HistoryStatusFilter::All, HistoryStatusFilter::Pending, HistoryStatusFilter::Applied,
    HistoryStatusFilter::Undone, HistoryStatusFilter::NeedsAttention};
// "Todas", "Pendentes", "Aplicada", "Desfeita", "Precisa de atenção".
std::string_view status_filter_entry(HistoryStatusFilter filter);
bool status_filter_includes(HistoryStatusFilter filter, ItemStatus status);

struct HistoryPageState {
  std::string query;
  bool open = false;
  bool only_current = false;
  bool include_ended = false;
  HistoryStatusFilter status_filter = HistoryStatusFilter::All;
};

struct HistoryPageContext {
  SessionId session_id = 0;
  const EditBatch* current = nullptr;  // the editable record now shown, if any
  std::optional<std::string> next_undo;  // "{title}: {label}" of the newest undoable item
  std::optional<std::string> undo_blocked;
  bool can_open_profiles = false;
};

struct OpenProfile {
  std::string title;
  std::optional<std::uint32_t> uid;
  game_identity::GameBuild build;
  person::EntityRef entity;
  edit_history::EditTargetKind kind = edit_history::EditTargetKind::Player;
  friend bool operator==(const OpenProfile&, const OpenProfile&) = default;
};
struct UndoLast {
  friend bool operator==(const UndoLast&, const UndoLast&) = default;
};
// Nothing, Undo or OpenProfile; a later click in a frame replaces an earlier one.
using HistoryPageAction = std::variant<std::monostate, UndoLast, OpenProfile>;
OpenProfile open_profile_action(const HistoryItem& item);

// The shell's text when an item's record cannot be opened from the loaded save.
inline constexpr std::string_view kProfileGone =
    "O item do histórico não corresponde mais ao save carregado; nada foi aberto.";

// The search-list row an OpenProfile action opens: a player, a club, or a staff row (for a staff
// member and for the user's own manager).
enum class ProfileRowKind : std::uint8_t { Player, Staff, Club };
struct ProfileRow {
  ProfileRowKind kind = ProfileRowKind::Player;
  std::size_t row = 0;  // index into that kind's rows
  friend bool operator==(const ProfileRow&, const ProfileRow&) = default;
};
// Needs a connection with lists, the item's build equal to the attached one, a UID and a game
// address; the row must have the item's address, tab key and UID. Otherwise kProfileGone.
Result<ProfileRow> history_profile_row(const OpenProfile& action, bool connected,
                                       const search_lists::SearchLists* lists,
                                       const game_identity::GameBuild* attached);

// "{title}: {label}" of the item the next undo takes, the context's next_undo.
std::optional<std::string> next_undo_label(const edit_history::EditHistory& history);

// Every field, the recognition too (GameBuild's own == leaves it out).
bool same_build(const game_identity::GameBuild& a, const game_identity::GameBuild& b);

// The search text trimmed of Unicode white space and lower-cased; empty matches every item.
std::string history_query(std::string_view query);
// `query` is history_query's form.
bool history_item_matches(const HistoryPageState& state, const HistoryPageContext& context,
                          std::string_view query, const HistoryItem& item);
// The items that pass, newest first; the items are not copied.
std::vector<const HistoryItem*> history_matches(const HistoryPageState& state,
                                                const HistoryPageContext& context,
                                                std::span<const HistoryItem> items);
// kNoHistory with no items, kNoMatch when none passed, else none.
std::optional<std::string_view> history_empty_state(std::size_t items, std::size_t matches);

struct ButtonState {
  bool enabled = false;
  std::optional<std::string> reason;  // a disabled button's hover text and the label below it
  friend bool operator==(const ButtonState&, const ButtonState&) = default;
};
// "Desfazer a última"; when enabled, next_undo_text is the label after it.
ButtonState undo_button(const HistoryPageContext& context);
std::optional<std::string> next_undo_text(const HistoryPageContext& context);  // "Próxima: {}"
// "Abrir perfil" of one item; the first condition that fails gives the reason.
ButtonState open_profile_button(const HistoryItem& item, const HistoryPageContext& context);

// "{kind} · UID {uid}", or "unavailable" without a UID.
std::string kind_and_uid_text(const HistoryItem& item);
bool stacked_row(float available_width);
// "Antes: {}" and "Depois: {}".
std::pair<std::string, std::string> before_after_labels(std::string_view before,
                                                        std::string_view after);

// "{:04}-{:02}-{:02} {:02}:{:02}:{:02} UTC" of milliseconds since the epoch, proleptic Gregorian,
// earlier times taken to the whole second at or before them.
std::string format_utc_timestamp(WallTime time);
// The first 32 bytes in upper-case hexadecimal pairs and the count.
std::string hex_preview(ByteView bytes);

// The badge's colour by status and whether the visuals are dark.
Rgba item_status_colour(ItemStatus status, bool dark);

// The texts of the "Detalhes" section.
struct AttemptLines {
  std::string heading;  // "{kind} · {status} · {started}"
  std::optional<std::string> finished;  // "Concluída: {}"
  std::optional<std::string> message;   // "Mensagem / aviso da confirmação: {}"
};
struct GroupLines {
  std::string heading;  // "Alteração física {}: {}"
  std::string before;
  std::string after;
  std::vector<AttemptLines> attempts;
  std::string address;     // "Endereço: 0x{}"
  std::string raw_before;  // "Bruto antes: {}"
  std::string raw_after;   // "Bruto depois: {}"
};
struct AttemptsView {
  std::optional<std::string> ended;  // "Sessão encerrada: {}. Este registro não pode ..."
  std::optional<std::string> note;   // "Desfazer indisponível: {}"
  std::vector<GroupLines> groups;    // numbered from 1
};
AttemptsView history_attempts_view(const HistoryItem& item);

// The window's sizes for the screen area available to windows.
struct WindowSizes {
  float default_width = 0, default_height = 0;
  float max_width = 0, max_height = 0;
  float min_width = 240;
};
WindowSizes history_window_sizes(float screen_width, float screen_height);

}  // namespace velquor::history_page
