#pragma once
// The staff search page's decisions: its state, the checks of its filter texts, the search over
// the staff rows, the role text of a row and the order of every column, and the texts the page
// shows.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/colour.hpp"
#include "core/result.hpp"
#include "fields/game_date.hpp"
#include "fields/schema.hpp"
#include "search/player_search.hpp"
#include "search/search_query.hpp"
#include "search_lists/search_lists.hpp"

namespace velquor::search {

using search_lists::StaffRow;

inline constexpr std::size_t kRoleCount = 15;
// Role 8 is the game's own; it is never shown nor offered.
inline constexpr std::uint8_t kInternalRole = 8;
// A level of this much or more means the staff member holds the role.
inline constexpr std::uint8_t kRoleHeldLevel = 2;

enum class StaffSortColumn : std::uint8_t { Uid = 0, Name = 1, Ca = 2, Pa = 3, Age = 4, Role = 5 };

struct StaffSearchState {
  std::optional<std::uint8_t> role_filter;
  std::string query;
  std::string ca_min_text;
  std::string pa_min_text;
  std::string age_min_text;
  std::string age_max_text;
  bool descending = false;
  StaffSortColumn sort_column = StaffSortColumn::Uid;
  friend bool operator==(const StaffSearchState&, const StaffSearchState&) = default;
};

struct StaffFilterBounds {
  std::optional<std::uint16_t> ca_min;
  std::optional<std::uint16_t> pa_min;
  std::optional<std::uint16_t> age_min;
  std::optional<std::uint16_t> age_max;
  friend bool operator==(const StaffFilterBounds&, const StaffFilterBounds&) = default;
};

inline constexpr std::array<std::string_view, kRoleCount> STAFF_ROLE_LABELS{
    "Técnico",
    "Auxiliar Técnico",
    "Treinador",
    "Fisioterapeuta",
    "Olheiro",
    "Treinador de Goleiros",
    "Preparador Físico",
    "Treinador de Bola Parada",
    "(Interno)",
    "Dir. de Futebol",
    "Chefe da Base",
    "Gestor de Empréstimos",
    "Analista de Dados",
    "Cientista do Esporte",
    "Diretor Técnico",
};

struct RoleChoice {
  std::optional<std::uint8_t> value;
  std::string_view label;
};
inline constexpr std::array<RoleChoice, 15> STAFF_ROLE_FILTER_CHOICES{{
    {std::nullopt, "Todas as Funções"},
    {0, "Técnico"},
    {1, "Auxiliar Técnico"},
    {2, "Treinador"},
    {5, "Treinador de Goleiros"},
    {6, "Preparador Físico"},
    {7, "Treinador de Bola Parada"},
    {4, "Olheiro"},
    {10, "Chefe da Base"},
    {12, "Analista de Dados"},
    {11, "Gestor de Empréstimos"},
    {9, "Dir. de Futebol"},
    {3, "Fisioterapeuta"},
    {13, "Cientista do Esporte"},
    {14, "Diretor Técnico"},
}};
// The combo box's closed text for the filter ("Todas as Funções" for a value no entry offers).
std::string_view role_filter_text(std::optional<std::uint8_t> role_filter);

// A bound's text: none when blank, else a number 0..max, else the error text with the label.
Result<std::optional<std::uint16_t>> parse_bounded_field(std::string_view text,
                                                         std::string_view label,
                                                         std::uint16_t max);

inline constexpr std::string_view kStaffAgeOrder = "A idade mínima não pode passar da máxima.";
Result<StaffFilterBounds> validate_staff_filter(const StaffSearchState& state);

std::optional<std::uint64_t> staff_dob_offset(const fields::ReleaseSchema& schema);
std::optional<std::uint16_t> staff_row_age(const StaffRow& row, const fields::ReleaseSchema& schema,
                                           std::optional<fields::GameDate> date);

// The predicate with the row's lower-cased name and age given; `words` as matching_words gives
// them.
bool staff_matches(const StaffRow& row, std::string_view lowered_name,
                   std::optional<std::uint16_t> age, const StaffFilterBounds& bounds,
                   std::optional<std::uint8_t> role_filter, const SearchQuery& query,
                   std::span<const std::string> words);

std::vector<RowIndex> run_staff_search(std::span<const StaffRow> rows,
                                       const fields::ReleaseSchema& schema,
                                       std::optional<fields::GameDate> date,
                                       const StaffSearchState& state);

// The role shown for a row: the filtered role when the row holds it, else its strongest role
// (lowest id among equals, role 8 skipped), else "-".
std::string_view staff_role_label(const std::array<std::uint8_t, kRoleCount>& levels,
                                  std::optional<std::uint8_t> role_filter);
// The role text's byte order: before (ascending) or after (descending).
bool staff_role_less(const StaffRow& a, const StaffRow& b,
                     std::optional<std::uint8_t> role_filter, bool descending);

// The sort index list: a stable sort by the column's key alone, equal keys in match-list order
// in both directions; unknown ages last in both.
std::vector<RowIndex> sort_staff_matches(std::span<const StaffRow> rows,
                                         std::span<const RowIndex> matches,
                                         const fields::ReleaseSchema& schema,
                                         std::optional<fields::GameDate> date,
                                         const StaffSearchState& state);

struct StaffColumn {
  StaffSortColumn column;
  std::string_view label;
  float width;
};
inline constexpr std::array<StaffColumn, 6> STAFF_COLUMNS{{
    {StaffSortColumn::Name, "Nome", 200},
    {StaffSortColumn::Role, "Função", 160},
    {StaffSortColumn::Uid, "UID", 80},
    {StaffSortColumn::Ca, "CA", 50},
    {StaffSortColumn::Pa, "PA", 50},
    {StaffSortColumn::Age, "Idade", 50},
}};
std::array<HeaderButton, 6> staff_header(StaffSortColumn sort_column, bool descending);

struct StaffRowCells {
  std::string name;
  std::string role;
  std::string uid;
  std::string ca;
  std::string pa;
  std::string age;  // "-" when unknown
  Rgba ca_colour;
  Rgba pa_colour;
};
StaffRowCells staff_row_cells(const StaffRow& row, std::optional<std::uint16_t> age,
                              std::optional<std::uint8_t> role_filter);

// The error under the filter bar, none while the texts are valid.
std::optional<std::string> staff_filter_message(const StaffSearchState& state);

// "Limpar tudo": the role filter and the five texts; the sort stays.
void clear_staff_search(StaffSearchState& state);

}  // namespace velquor::search
