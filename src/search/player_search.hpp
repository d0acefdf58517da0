#pragma once
// The player search page's decisions: its filter record, the checks of the filter texts, the
// search over the player rows, the order of every column, and the texts and states the page and
// the advanced search window show.

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/colour.hpp"
#include "fields/game_date.hpp"
#include "fields/schema.hpp"
#include "game_identity/builds.hpp"
#include "search/search_query.hpp"
#include "search/search_table.hpp"
#include "search_lists/search_lists.hpp"

namespace velquor::search {

using search_lists::ManagedClubs;
using search_lists::PlayerRow;

// A position into the rows of one list.
using RowIndex = std::uint32_t;

inline constexpr std::size_t kPositionCount = 15;
inline constexpr std::uint8_t kDefaultMinFamiliarity = 2;

enum class PlayerSortColumn : std::uint8_t { Uid = 0, Name = 1, Ca = 2, Pa = 3, Age = 4 };

struct PlayerSearchFilter {
  std::string query;
  std::string club_uid_text;
  std::string ca_min_text;
  std::string pa_min_text;
  std::string age_min_text;
  std::string age_max_text;
  std::string ca_max_text;
  std::string pa_max_text;
  std::uint16_t position_mask = 0;
  bool my_clubs = false;
  bool descending = true;
  PlayerSortColumn sort_column = PlayerSortColumn::Pa;
  std::array<std::uint8_t, kPositionCount> min_familiarity = filled_familiarity();

  static constexpr std::array<std::uint8_t, kPositionCount> filled_familiarity() {
    std::array<std::uint8_t, kPositionCount> a{};
    a.fill(kDefaultMinFamiliarity);
    return a;
  }
  friend bool operator==(const PlayerSearchFilter&, const PlayerSearchFilter&) = default;
};

// The position rows of the advanced window: catalogue key and abbreviation; the row index is the
// bit of position_mask and the index into min_familiarity.
struct PositionRow {
  std::string_view key;
  std::string_view abbreviation;
};
inline constexpr std::array<PositionRow, kPositionCount> ADVANCED_SEARCH_POSITIONS{{
    {"pos_gk", "GL"},   {"pos_sw", "LIB"},  {"pos_dl", "LE"},   {"pos_dc", "ZAG"},
    {"pos_dr", "LD"},   {"pos_dm", "VOL"},  {"pos_ml", "ME"},   {"pos_mc", "MC"},
    {"pos_mr", "MD"},   {"pos_aml", "PE"},  {"pos_amc", "MEI"}, {"pos_amr", "PD"},
    {"pos_st", "ATA"},  {"pos_wbl", "ALE"}, {"pos_wbr", "ALD"},
}};

// The first error of the filter texts, none when every text is usable.
std::optional<std::string> validate_player_filter(const PlayerSearchFilter& filter);

// The current-club filter needs the "club" relation, and FM27 on Game Pass has no current club.
bool current_club_filter_available(const game_identity::GameBuild& build);

// The parsed filter, as the predicate reads it.
struct PlayerBounds {
  bool my_clubs = false;
  std::optional<std::uint32_t> club_uid;
  std::optional<std::uint8_t> ca_min, ca_max, pa_min, pa_max;
  std::optional<std::uint16_t> age_min, age_max;
  std::uint16_t position_mask = 0;
  std::array<std::uint8_t, kPositionCount> min_familiarity{};
  SearchQuery query;
  std::vector<std::string> words;  // matching_words of the query's words
};

// The inputs of the search besides the rows and the filter.
struct PlayerSearchContext {
  const fields::ReleaseSchema* schema = nullptr;
  bool club_filter_available = false;
  std::optional<fields::GameDate> date;
  const ManagedClubs* managed = nullptr;
};
PlayerSearchContext player_search_context(const game_identity::GameBuild& build,
                                          std::optional<fields::GameDate> date,
                                          const ManagedClubs* managed);

// The bounds of a filter that may be searched; none when the search gives no rows at all (my
// clubs unknown, a filter error, the current-club filter unavailable).
std::optional<PlayerBounds> player_bounds(const PlayerSearchFilter& filter,
                                          const PlayerSearchContext& context);

// Where each position's familiarity byte lies in a player record of the schema; none when the
// catalogue has no usable field for it.
using PositionOffsets = std::array<std::optional<std::uint64_t>, kPositionCount>;
PositionOffsets position_offsets(const fields::ReleaseSchema& schema);

// Offset of the date of birth in the record image, when the schema has it in the record.
std::optional<std::uint64_t> player_dob_offset(const fields::ReleaseSchema& schema);

// The player's age: from the date of birth in the image when the game date is known, else the
// schema's base year less the birth year.
std::optional<std::uint16_t> player_row_age(const PlayerRow& row,
                                            const fields::ReleaseSchema& schema,
                                            std::optional<fields::GameDate> date);
// Same with the date of birth's offset already looked up.
std::optional<std::uint16_t> player_row_age_at(const PlayerRow& row,
                                               std::optional<std::uint64_t> dob_offset,
                                               std::uint16_t base_year,
                                               std::optional<fields::GameDate> date);

// The predicate, with the row's lower-cased name and age given.
bool player_matches(const PlayerRow& row, std::string_view lowered_name,
                    std::optional<std::uint16_t> age, const PlayerBounds& bounds,
                    const PositionOffsets& positions, const ManagedClubs* managed);

// The match list: indexes of the rows that pass, in list order.
std::vector<RowIndex> run_player_search(const game_identity::GameBuild& build,
                                        std::optional<fields::GameDate> date,
                                        std::span<const PlayerRow> rows,
                                        const PlayerSearchFilter& filter,
                                        const ManagedClubs* managed);
std::vector<RowIndex> run_player_search(const PlayerSearchContext& context,
                                        std::span<const PlayerRow> rows,
                                        const PlayerSearchFilter& filter);

// The column order, rows without an age last in both directions, ties by record address.
std::weak_ordering compare_player_rows(const fields::ReleaseSchema& schema,
                                       std::optional<fields::GameDate> date, const PlayerRow& a,
                                       const PlayerRow& b, PlayerSortColumn column,
                                       bool descending);
// Same with both ages given.
std::weak_ordering compare_player_rows_aged(const PlayerRow& a, std::optional<std::uint16_t> age_a,
                                            const PlayerRow& b, std::optional<std::uint16_t> age_b,
                                            PlayerSortColumn column, bool descending);

// The sort index list: match indexes 0..n-1 in the column's order.
std::vector<RowIndex> sort_player_matches(const fields::ReleaseSchema& schema,
                                          std::optional<fields::GameDate> date,
                                          std::span<const PlayerRow> rows,
                                          std::span<const RowIndex> matches,
                                          PlayerSortColumn column, bool descending);

// --- What the page shows ---

struct PlayerColumn {
  PlayerSortColumn column;
  std::string_view label;
  float width;
};
inline constexpr std::array<PlayerColumn, 5> PLAYER_COLUMNS{{
    {PlayerSortColumn::Name, "Nome", 200},
    {PlayerSortColumn::Uid, "UID", 80},
    {PlayerSortColumn::Ca, "CA", 50},
    {PlayerSortColumn::Pa, "PA", 50},
    {PlayerSortColumn::Age, "Idade", 50},
}};
// The five header buttons in order, the sorted one with " ^" or " v".
std::array<HeaderButton, 5> player_header(PlayerSortColumn sort_column, bool descending);

struct PlayerRowCells {
  std::string name;
  std::string uid;
  std::string ca;
  std::string pa;
  std::string age;  // "-" without an age
  Rgba ca_colour;
  Rgba pa_colour;
};
PlayerRowCells player_row_cells(const PlayerRow& row, std::optional<std::uint16_t> age);

// The messages under the filter bar, in order.
inline constexpr std::string_view kMyClubsUnavailable =
    "Meus clubes não está disponível neste save. Use Recarregar Save para tentar de novo.";
inline constexpr std::string_view kClubFilterUnavailable =
    "O filtro por clube atual não está disponível nesta conexão.";
// `club_filter_available` false also when no build is known.
std::vector<std::string> player_filter_messages(const PlayerSearchFilter& filter,
                                                bool managed_known, bool club_filter_available);

// "Avançada", or "Avançada (n)" with the active filters only the advanced window shows.
std::size_t advanced_filter_count(const PlayerSearchFilter& filter);
std::string advanced_button_label(const PlayerSearchFilter& filter);

// "Meus clubes": enabled while managed clubs are known or it is on; its hover text.
bool my_clubs_enabled(const PlayerSearchFilter& filter, bool managed_known);
std::string my_clubs_hover(bool enabled, const ManagedClubs* managed);

// "Limpar tudo" of the page: every text, my clubs, positions, minimums; the sort stays.
void clear_player_filter(PlayerSearchFilter& filter);

// --- The advanced window ---

enum class AdvancedSearchAction : std::uint8_t { None = 0, Ok = 1, Cancel = 2, ClearAll = 3 };

// The window's state kept by the shell.
struct AdvancedSearchState {
  bool open = false;
  std::optional<PlayerSearchFilter> snapshot;
};

// The "Avançada" click: opens the window with a snapshot, unless it is already open.
void open_advanced_search(AdvancedSearchState& state, const PlayerSearchFilter& filter);
// The footer's action, applied right after the window, and the title bar's close (keeps edits).
void apply_advanced_action(AdvancedSearchState& state, PlayerSearchFilter& filter,
                           AdvancedSearchAction action);
void close_advanced_search(AdvancedSearchState& state);
// "Limpar Tudo" of the window: the club UID, the six range texts, positions and minimums.
void clear_advanced_fields(PlayerSearchFilter& filter);

// "OK" is enabled, and the body shows no error, exactly when the filter is valid.
bool advanced_ok_enabled(const PlayerSearchFilter& filter);
// The club field is enabled while my clubs is off.
bool advanced_club_field_enabled(const PlayerSearchFilter& filter);

// The check box label of a position row ("LIB (Líbero)" for row 1).
std::string_view position_checkbox_label(std::size_t row);
bool position_selected(const PlayerSearchFilter& filter, std::size_t row);
void set_position_selected(PlayerSearchFilter& filter, std::size_t row, bool on);
// A minimum familiarity typed or dragged: kept within 1..20.
void set_min_familiarity(PlayerSearchFilter& filter, std::size_t row, int value);

struct AdvancedWindowGeometry {
  float default_width;
  float min_width;
  float min_height;
  float max_width;
  float default_height;
  float body_max_height;
};
AdvancedWindowGeometry advanced_window_geometry(float screen_width, float screen_height);

// The range rows of the window: label ("Idade ≥"), and which texts they edit.
struct RangeRow {
  std::string_view label;
  std::string PlayerSearchFilter::* min_text;
  std::string PlayerSearchFilter::* max_text;
};
std::array<RangeRow, 3> advanced_range_rows();

}  // namespace velquor::search
