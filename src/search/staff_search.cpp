#include "search/staff_search.hpp"

#include <algorithm>
#include <numeric>

#include <fmt/format.h>

#include "core/unicode.hpp"
#include "search/row_age.hpp"
#include "search/search_table.hpp"

namespace velquor::search {

std::string_view role_filter_text(std::optional<std::uint8_t> role_filter) {
  for (const RoleChoice& c : STAFF_ROLE_FILTER_CHOICES) {
    if (c.value == role_filter) return c.label;
  }
  return STAFF_ROLE_FILTER_CHOICES.front().label;
}

Result<std::optional<std::uint16_t>> parse_bounded_field(std::string_view text,
                                                         std::string_view label,
                                                         std::uint16_t max) {
  const std::string_view trimmed = trim_white_space(text);
  if (trimmed.empty()) return std::optional<std::uint16_t>{};
  const auto v = parse_unsigned(trimmed, max);
  if (!v)
    return std::unexpected(fmt::format("{}: digite um número inteiro de 0 a {}.", label, max));
  return std::optional<std::uint16_t>{static_cast<std::uint16_t>(*v)};
}

Result<StaffFilterBounds> validate_staff_filter(const StaffSearchState& state) {
  StaffFilterBounds b;
  struct Field {
    const std::string* text;
    std::string_view label;
    std::uint16_t max;
    std::optional<std::uint16_t>* out;
  };
  const Field fields[] = {
      {&state.ca_min_text, "CA mínima", 200, &b.ca_min},
      {&state.pa_min_text, "CP mínima", 200, &b.pa_min},
      {&state.age_min_text, "Idade mínima", 150, &b.age_min},
      {&state.age_max_text, "Idade máxima", 150, &b.age_max},
  };
  for (const Field& f : fields) {
    auto parsed = parse_bounded_field(*f.text, f.label, f.max);
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    *f.out = *parsed;
  }
  if (b.age_min && b.age_max && *b.age_max < *b.age_min) {
    return std::unexpected(std::string(kStaffAgeOrder));
  }
  return b;
}

std::optional<std::uint64_t> staff_dob_offset(const fields::ReleaseSchema& schema) {
  return own_date_offset(schema, "s_dob");
}

std::optional<std::uint16_t> staff_row_age(const StaffRow& row, const fields::ReleaseSchema& schema,
                                           std::optional<fields::GameDate> date) {
  return age_of_row(row.image, row.birth_year, staff_dob_offset(schema), schema.base_year, date);
}

bool staff_matches(const StaffRow& row, std::string_view lowered_name,
                   std::optional<std::uint16_t> age, const StaffFilterBounds& b,
                   std::optional<std::uint8_t> role_filter, const SearchQuery& query,
                   std::span<const std::string> words) {
  if (b.ca_min && row.ca < *b.ca_min) return false;
  if (b.pa_min && row.pa < *b.pa_min) return false;
  if (b.age_min || b.age_max) {
    if (!age || (b.age_min && *age < *b.age_min) || (b.age_max && *age > *b.age_max)) {
      return false;
    }
  }
  if (role_filter) {
    if (*role_filter >= kRoleCount || row.role_levels[*role_filter] < kRoleHeldLevel) return false;
  }
  if (query.kind == SearchQuery::Kind::Uid) return row.uid == query.uid;
  return words_match(words, lowered_name);
}

std::vector<RowIndex> run_staff_search(std::span<const StaffRow> rows,
                                       const fields::ReleaseSchema& schema,
                                       std::optional<fields::GameDate> date,
                                       const StaffSearchState& state) {
  std::vector<RowIndex> out;
  const SearchQuery query = parse_search_query(state.query);
  const auto bounds = validate_staff_filter(state);
  if (!bounds || rows.size() > 0xFFFFFFFFu) return out;
  const std::vector<std::string> words = matching_words(query.words);
  const auto dob = staff_dob_offset(schema);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const StaffRow& row = rows[i];
    const auto age = age_of_row(row.image, row.birth_year, dob, schema.base_year, date);
    if (staff_matches(row, unicode_lower(row.name), age, *bounds, state.role_filter, query,
                      words)) {
      out.push_back(static_cast<RowIndex>(i));
    }
  }
  return out;
}

std::string_view staff_role_label(const std::array<std::uint8_t, kRoleCount>& levels,
                                  std::optional<std::uint8_t> role_filter) {
  if (role_filter && *role_filter < kRoleCount && levels[*role_filter] >= kRoleHeldLevel) {
    return STAFF_ROLE_LABELS[*role_filter];
  }
  std::optional<std::size_t> best;
  for (std::size_t id = 0; id < kRoleCount; ++id) {
    if (id == kInternalRole || levels[id] < kRoleHeldLevel) continue;
    if (!best || levels[id] > levels[*best]) best = id;
  }
  return best ? STAFF_ROLE_LABELS[*best] : std::string_view("-");
}

bool staff_role_less(const StaffRow& a, const StaffRow& b,
                     std::optional<std::uint8_t> role_filter, bool descending) {
  const std::string_view ra = staff_role_label(a.role_levels, role_filter);
  const std::string_view rb = staff_role_label(b.role_levels, role_filter);
  return descending ? rb < ra : ra < rb;
}

std::vector<RowIndex> sort_staff_matches(std::span<const StaffRow> rows,
                                         std::span<const RowIndex> matches,
                                         const fields::ReleaseSchema& schema,
                                         std::optional<fields::GameDate> date,
                                         const StaffSearchState& state) {
  const bool desc = state.descending;
  std::vector<std::optional<std::uint16_t>> ages(matches.size());
  if (state.sort_column == StaffSortColumn::Age) {
    for (std::size_t m = 0; m < matches.size(); ++m) {
      ages[m] = staff_row_age(rows[matches[m]], schema, date);
    }
  }
  const auto by = [desc](const auto& x, const auto& y) { return desc ? y < x : x < y; };
  std::vector<RowIndex> order(matches.size());
  std::iota(order.begin(), order.end(), RowIndex{0});
  std::stable_sort(order.begin(), order.end(), [&](RowIndex x, RowIndex y) {
    const StaffRow& a = rows[matches[x]];
    const StaffRow& b = rows[matches[y]];
    switch (state.sort_column) {
      case StaffSortColumn::Uid: return by(a.uid, b.uid);
      case StaffSortColumn::Name: return by(a.name, b.name);
      case StaffSortColumn::Ca: return by(a.ca, b.ca);
      case StaffSortColumn::Pa: return by(a.pa, b.pa);
      case StaffSortColumn::Age:
        // Unknown ages go last whichever the direction.
        if (ages[x].has_value() != ages[y].has_value()) return ages[x].has_value();
        return ages[x] && by(*ages[x], *ages[y]);
      case StaffSortColumn::Role: return staff_role_less(a, b, state.role_filter, desc);
    }
    return false;
  });
  return order;
}

std::array<HeaderButton, 6> staff_header(StaffSortColumn sort_column, bool descending) {
  std::array<HeaderButton, 6> out;
  for (std::size_t i = 0; i < STAFF_COLUMNS.size(); ++i) {
    const StaffColumn& c = STAFF_COLUMNS[i];
    out[i] = header_button(c.label, c.width, c.column == sort_column, descending);
  }
  return out;
}

StaffRowCells staff_row_cells(const StaffRow& row, std::optional<std::uint16_t> age,
                              std::optional<std::uint8_t> role_filter) {
  return StaffRowCells{row.name,
                       std::string(staff_role_label(row.role_levels, role_filter)),
                       fmt::format("{}", row.uid),
                       fmt::format("{}", row.ca),
                       fmt::format("{}", row.pa),
                       age ? fmt::format("{}", *age) : std::string("-"),
                       ability_band_colour(row.ca),
                       ability_band_colour(row.pa)};
}

std::optional<std::string> staff_filter_message(const StaffSearchState& state) {
  auto bounds = validate_staff_filter(state);
  if (bounds) return std::nullopt;
  return std::move(bounds.error());
}

void clear_staff_search(StaffSearchState& state) {
  state.role_filter.reset();
  for (std::string* t : {&state.query, &state.ca_min_text, &state.pa_min_text,
                         &state.age_min_text, &state.age_max_text}) {
    t->clear();
  }
}

}  // namespace velquor::search
