/*
 * Turns the text fields of a player filter into a checked search over the player rows, orders and
 * formats the matches, and handles the advanced search window's actions. run_player_search asks
 * player_bounds for the filter in numbers, which refuses what validate_player_filter rejects, and
 * then tests the rows with player_matches. Sorting takes the matches and returns positions in the
 * match list, not row indices. The window's actions work on the live filter, while
 * AdvancedSearchState holds the copy that Cancel puts back.
 */
#include "search/player_search.hpp"

#include <algorithm>
#include <numeric>

#include <fmt/format.h>

#include "core/bytes.hpp"
#include "core/unicode.hpp"
#include "search/row_age.hpp"

namespace velquor::search {

namespace {

constexpr std::string_view kClubUidFormat =
    "ID do clube: digite um número inteiro de 0 a 4294967295.";

// One minimum and maximum pair to check. The pointers refer to strings of the filter being
// validated, so an entry must not outlive that filter.
struct RangeCheck {
  std::string_view label;
  const std::string* min_text;
  const std::string* max_text;
  std::uint64_t limit;
};

std::string format_error(std::string_view label, std::uint64_t limit) {
  return fmt::format("{}: digite um número inteiro de 0 a {}.", label, limit);
}

// A bound's text: none when blank, else the number or an error.
struct ParsedBound {
  bool error = false;
  std::optional<std::uint64_t> value;
};
// Blank text means no limit and is not an error, while "0" is a real bound of 0. Text that is not
// a number up to the limit sets error and leaves value empty, so a caller that reads value alone
// cannot tell bad text from blank.
ParsedBound parse_bound(std::string_view text, std::uint64_t limit) {
  const std::string_view trimmed = trim_white_space(text);
  if (trimmed.empty()) return {};
  const auto v = parse_unsigned(trimmed, limit);
  if (!v) return ParsedBound{true, std::nullopt};
  return ParsedBound{false, v};
}

// With my_clubs on, the club UID text counts as unset whatever it holds, so leftover text there
// neither fails validation nor narrows the search.
bool club_text_set(const PlayerSearchFilter& filter) {
  return !filter.my_clubs && !trim_white_space(filter.club_uid_text).empty();
}

bool in_set(const std::optional<std::uint32_t>& uid, const ManagedClubs& managed) {
  return uid && managed.uids.contains(*uid);
}

// Comparing 0 with the ordering swaps less and greater and leaves equivalent as it is.
std::weak_ordering flip(std::weak_ordering o) { return 0 <=> o; }

}  // namespace

// Returns the first problem found, in the order club UID, CA, PA, age, positions; none means the
// filter can be converted to numbers.
std::optional<std::string> validate_player_filter(const PlayerSearchFilter& filter) {
  if (club_text_set(filter) && !parse_u32(trim_white_space(filter.club_uid_text))) {
    return std::string(kClubUidFormat);
  }
  const RangeCheck ranges[] = {
      {"CA", &filter.ca_min_text, &filter.ca_max_text, 200},
      {"PA", &filter.pa_min_text, &filter.pa_max_text, 200},
      {"Idade", &filter.age_min_text, &filter.age_max_text, 150},
  };
  for (const RangeCheck& r : ranges) {
    const ParsedBound lo = parse_bound(*r.min_text, r.limit);
    const ParsedBound hi = parse_bound(*r.max_text, r.limit);
    if (lo.error || hi.error) return format_error(r.label, r.limit);
    // Compared only when both ends are given, and equal ends pass: CA 120 to 120 is accepted, 150
    // to 120 is not.
    if (lo.value && hi.value && *hi.value < *lo.value) {
      return fmt::format("{}: o mínimo não pode passar do máximo.", r.label);
    }
  }
  for (std::size_t i = 0; i < kPositionCount; ++i) {
    // A familiarity is checked only for a ticked position, so a value out of range on an unticked
    // one does not block the search.
    if ((filter.position_mask >> i & 1u) == 0) continue;
    const std::uint8_t m = filter.min_familiarity[i];
    if (m < 1 || m > 20) {
      return fmt::format("{}: a familiaridade mínima deve ser de 1 a 20.",
                         ADVANCED_SEARCH_POSITIONS[i].abbreviation);
    }
  }
  return std::nullopt;
}

bool current_club_filter_available(const game_identity::GameBuild& build) {
  // Must come first, because recorded is dereferenced further down.
  if (build.recorded == nullptr) return false;
  // Either of the two store values is enough to switch the filter off for this release, even when
  // they disagree.
  if (build.release() == game_identity::GameRelease::Fm27 &&
      (build.store == game_identity::Storefront::GamePass ||
       build.recorded->store == game_identity::Storefront::GamePass)) {
    return false;
  }
  const auto relations = build.schema().player_relations;
  return std::any_of(relations.begin(), relations.end(),
                     [](const fields::RelationDef& r) { return r.name == "club"; });
}

// The context borrows the schema and managed as plain pointers, so both must stay alive while it
// is in use. Without a recorded build the schema is null, and run_player_search then returns no
// matches.
PlayerSearchContext player_search_context(const game_identity::GameBuild& build,
                                          std::optional<fields::GameDate> date,
                                          const ManagedClubs* managed) {
  PlayerSearchContext context;
  context.schema = build.recorded != nullptr ? build.recorded->schema : nullptr;
  context.club_filter_available = current_club_filter_available(build);
  context.date = date;
  context.managed = managed;
  return context;
}

std::optional<PlayerBounds> player_bounds(const PlayerSearchFilter& filter,
                                          const PlayerSearchContext& context) {
  // No bounds means the search cannot be run as asked. An unavailable club filter gives no result
  // at all here, instead of being dropped and letting in players of other clubs.
  if (filter.my_clubs && context.managed == nullptr) return std::nullopt;
  if (validate_player_filter(filter)) return std::nullopt;
  if (club_text_set(filter) && !context.club_filter_available) return std::nullopt;
  PlayerBounds b;
  b.my_clubs = filter.my_clubs;
  b.query = parse_search_query(filter.query);
  b.words = matching_words(b.query.words);
  if (club_text_set(filter)) b.club_uid = parse_u32(trim_white_space(filter.club_uid_text));
  // Validation has already passed, so an empty value here means blank text. The limits of 200 and
  // 150 must stay equal to those in validate_player_filter: if that one allowed 250 and this one
  // still 200, a bound of 220 would pass the check and then be silently ignored. The 200 also
  // keeps the cast to 8 bits lossless.
  const auto u8 = [](const std::string& text) -> std::optional<std::uint8_t> {
    const auto v = parse_bound(text, 200).value;
    if (!v) return std::nullopt;
    return static_cast<std::uint8_t>(*v);
  };
  const auto u16 = [](const std::string& text) -> std::optional<std::uint16_t> {
    const auto v = parse_bound(text, 150).value;
    if (!v) return std::nullopt;
    return static_cast<std::uint16_t>(*v);
  };
  b.ca_min = u8(filter.ca_min_text);
  b.ca_max = u8(filter.ca_max_text);
  b.pa_min = u8(filter.pa_min_text);
  b.pa_max = u8(filter.pa_max_text);
  b.age_min = u16(filter.age_min_text);
  b.age_max = u16(filter.age_max_text);
  b.position_mask = filter.position_mask;
  b.min_familiarity = filter.min_familiarity;
  return b;
}

// A position whose field is missing from the schema, or not kept in the player's own record, gets
// no offset, and player_matches then skips it.
PositionOffsets position_offsets(const fields::ReleaseSchema& schema) {
  PositionOffsets offsets{};
  for (std::size_t i = 0; i < kPositionCount; ++i) {
    const fields::FieldDef* def = fields::find_field(schema, ADVANCED_SEARCH_POSITIONS[i].key);
    // A familiarity is a byte of the player's own record; a field kept elsewhere is no use here.
    if (def != nullptr && def->location == fields::FieldLocation::Own) offsets[i] = def->offset;
  }
  return offsets;
}

std::optional<std::uint64_t> player_dob_offset(const fields::ReleaseSchema& schema) {
  return own_date_offset(schema, "p_dob");
}

// Takes the offset already looked up, so that a loop over many rows can search the schema once;
// player_row_age does the lookup on each call.
std::optional<std::uint16_t> player_row_age_at(const PlayerRow& row,
                                               std::optional<std::uint64_t> dob_offset,
                                               std::uint16_t base_year,
                                               std::optional<fields::GameDate> date) {
  return age_of_row(row.image, row.birth_year, dob_offset, base_year, date);
}

std::optional<std::uint16_t> player_row_age(const PlayerRow& row,
                                            const fields::ReleaseSchema& schema,
                                            std::optional<fields::GameDate> date) {
  return player_row_age_at(row, player_dob_offset(schema), schema.base_year, date);
}

bool player_matches(const PlayerRow& row, std::string_view lowered_name,
                    std::optional<std::uint16_t> age, const PlayerBounds& b,
                    const PositionOffsets& positions, const ManagedClubs* managed) {
  if (b.my_clubs) {
    if (managed == nullptr) return false;
    // The managed set may hold either the player's club or the owning club, so a player whose two
    // clubs differ is found through both. A missing UID is never in the set.
    if (!in_set(row.club_uid, *managed) && !in_set(row.owning_club_uid, *managed)) return false;
  } else if (b.club_uid && row.club_uid != b.club_uid) {
    // A row without a club also ends up here, since an empty optional differs from a set one.
    return false;
  }
  if ((b.ca_min && row.ca < *b.ca_min) || (b.ca_max && row.ca > *b.ca_max)) return false;
  if ((b.pa_min && row.pa < *b.pa_min) || (b.pa_max && row.pa > *b.pa_max)) return false;
  if (b.age_min || b.age_max) {
    // As soon as one age bound is set, a row of unknown age is rejected; with no age bound it
    // passes.
    if (!age || (b.age_min && *age < *b.age_min) || (b.age_max && *age > *b.age_max)) {
      return false;
    }
  }
  // One ticked position that fits is enough; the player need not fit them all.
  if (b.position_mask != 0) {
    bool any = false;
    for (std::size_t i = 0; i < kPositionCount && !any; ++i) {
      if ((b.position_mask >> i & 1u) == 0 || !positions[i]) continue;
      const std::uint64_t at = *positions[i];
      // The offset comes from the schema and the image from the row, so the offset is checked
      // against the image size before the byte is read.
      if (at >= row.image.size()) continue;
      const std::uint8_t v = row.image[at];
      // The byte must be a valid familiarity as well as reach the minimum: with a minimum of 15,
      // 16 passes, 14 fails and so does 40.
      any = v >= 1 && v <= 20 && v >= b.min_familiarity[i];
    }
    if (!any) return false;
  }
  // A UID query replaces the name test alone; the row has already had to pass the other filters
  // above.
  if (b.query.kind == SearchQuery::Kind::Uid) return row.uid == b.query.uid;
  return words_match(b.words, lowered_name);
}

std::vector<RowIndex> run_player_search(const PlayerSearchContext& context,
                                        std::span<const PlayerRow> rows,
                                        const PlayerSearchFilter& filter) {
  std::vector<RowIndex> out;
  if (context.schema == nullptr || rows.size() > 0xFFFFFFFFu) return out;
  const auto bounds = player_bounds(filter, context);
  if (!bounds) return out;
  // The schema is the same for the whole run, so the position and birth date offsets are looked up
  // once, before the loop.
  const PositionOffsets positions = position_offsets(*context.schema);
  const auto dob = player_dob_offset(*context.schema);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const PlayerRow& row = rows[i];
    const auto age = player_row_age_at(row, dob, context.schema->base_year, context.date);
    if (player_matches(row, unicode_lower(row.name), age, *bounds, positions, context.managed)) {
      out.push_back(static_cast<RowIndex>(i));
    }
  }
  return out;
}

std::vector<RowIndex> run_player_search(const game_identity::GameBuild& build,
                                        std::optional<fields::GameDate> date,
                                        std::span<const PlayerRow> rows,
                                        const PlayerSearchFilter& filter,
                                        const ManagedClubs* managed) {
  return run_player_search(player_search_context(build, date, managed), rows, filter);
}

std::weak_ordering compare_player_rows_aged(const PlayerRow& a, std::optional<std::uint16_t> age_a,
                                            const PlayerRow& b, std::optional<std::uint16_t> age_b,
                                            PlayerSortColumn column, bool descending) {
  std::weak_ordering by_column = std::weak_ordering::equivalent;
  switch (column) {
    case PlayerSortColumn::Name: by_column = a.name <=> b.name; break;
    case PlayerSortColumn::Uid: by_column = a.uid <=> b.uid; break;
    case PlayerSortColumn::Ca: by_column = a.ca <=> b.ca; break;
    case PlayerSortColumn::Pa: by_column = a.pa <=> b.pa; break;
    case PlayerSortColumn::Age:
      // Rows without an age go last whichever the direction.
      if (age_a.has_value() != age_b.has_value()) {
        // Returned directly, before the flip for descending order, which would otherwise move the
        // rows without an age to the top.
        return age_a ? std::weak_ordering::less : std::weak_ordering::greater;
      }
      if (age_a) by_column = *age_a <=> *age_b;
      break;
  }
  if (by_column != 0) return descending ? flip(by_column) : by_column;
  // The tie-break is not flipped, so rows with equal values keep ascending address order in both
  // directions.
  return a.address <=> b.address;
}

std::weak_ordering compare_player_rows(const fields::ReleaseSchema& schema,
                                       std::optional<fields::GameDate> date, const PlayerRow& a,
                                       const PlayerRow& b, PlayerSortColumn column,
                                       bool descending) {
  return compare_player_rows_aged(a, player_row_age(a, schema, date), b,
                                  player_row_age(b, schema, date), column, descending);
}

std::vector<RowIndex> sort_player_matches(const fields::ReleaseSchema& schema,
                                          std::optional<fields::GameDate> date,
                                          std::span<const PlayerRow> rows,
                                          std::span<const RowIndex> matches,
                                          PlayerSortColumn column, bool descending) {
  // Has an entry for each match whatever the column, because the comparator indexes it each time.
  // For columns other than age the entries stay empty and are not read.
  std::vector<std::optional<std::uint16_t>> ages(matches.size());
  if (column == PlayerSortColumn::Age) {
    for (std::size_t m = 0; m < matches.size(); ++m) {
      ages[m] = player_row_age(rows[matches[m]], schema, date);
    }
  }
  // Sorts positions in matches, so that ages, which is indexed the same way, stays paired with its
  // row. With matches {7, 2} and row 2 first, the result is {1, 0}.
  std::vector<RowIndex> order(matches.size());
  std::iota(order.begin(), order.end(), RowIndex{0});
  std::stable_sort(order.begin(), order.end(), [&](RowIndex x, RowIndex y) {
    return compare_player_rows_aged(rows[matches[x]], ages[x], rows[matches[y]], ages[y], column,
                                    descending) < 0;
  });
  return order;
}

std::array<HeaderButton, 5> player_header(PlayerSortColumn sort_column, bool descending) {
  // There are five slots and the loop runs over PLAYER_COLUMNS, so a column added there needs a
  // larger array here.
  std::array<HeaderButton, 5> out;
  for (std::size_t i = 0; i < PLAYER_COLUMNS.size(); ++i) {
    const PlayerColumn& c = PLAYER_COLUMNS[i];
    out[i] = header_button(c.label, c.width, c.column == sort_column, descending);
  }
  return out;
}

PlayerRowCells player_row_cells(const PlayerRow& row, std::optional<std::uint16_t> age) {
  return PlayerRowCells{row.name,
                        fmt::format("{}", row.uid),
                        fmt::format("{}", row.ca),
                        fmt::format("{}", row.pa),
                        age ? fmt::format("{}", *age) : std::string("-"),
                        ability_band_colour(row.ca),
                        ability_band_colour(row.pa)};
}

// Names the conditions under which player_bounds gives no result, as long as managed_known matches
// whether the search gets a managed set. The last two messages exclude each other, because
// club_text_set is false while my_clubs is on.
std::vector<std::string> player_filter_messages(const PlayerSearchFilter& filter,
                                                bool managed_known, bool club_filter_available) {
  std::vector<std::string> out;
  if (auto error = validate_player_filter(filter)) out.push_back(std::move(*error));
  if (filter.my_clubs && !managed_known) out.emplace_back(kMyClubsUnavailable);
  if (club_text_set(filter) && !club_filter_available) out.emplace_back(kClubFilterUnavailable);
  return out;
}

// Ticked positions count once however many there are, and the minimums and ages do not count: two
// positions and a CA maximum give 2. The highest count is 4.
std::size_t advanced_filter_count(const PlayerSearchFilter& filter) {
  std::size_t n = 0;
  if (filter.position_mask != 0) ++n;
  if (!is_blank_text(filter.ca_max_text)) ++n;
  if (!is_blank_text(filter.pa_max_text)) ++n;
  if (!filter.my_clubs && !is_blank_text(filter.club_uid_text)) ++n;
  return n;
}

std::string advanced_button_label(const PlayerSearchFilter& filter) {
  const std::size_t n = advanced_filter_count(filter);
  return n > 0 ? fmt::format("Avançada ({})", n) : std::string("Avançada");
}

// Stays enabled while the filter is on, even with no managed club known, so that it can still be
// switched off.
bool my_clubs_enabled(const PlayerSearchFilter& filter, bool managed_known) {
  return managed_known || filter.my_clubs;
}

std::string my_clubs_hover(bool enabled, const ManagedClubs* managed) {
  if (!enabled) {
    return "Indisponível: nenhum clube dirigido encontrado, dados de reservas incompletos ou "
           "versão não suportada.";
  }
  return managed != nullptr ? managed->label : std::string("Clube dirigido indisponível");
}

// Leaves the query and my_clubs alone; clear_player_filter resets those as well.
void clear_advanced_fields(PlayerSearchFilter& filter) {
  for (std::string* t : {&filter.club_uid_text, &filter.ca_min_text, &filter.ca_max_text,
                         &filter.pa_min_text, &filter.pa_max_text, &filter.age_min_text,
                         &filter.age_max_text}) {
    t->clear();
  }
  filter.position_mask = 0;
  filter.min_familiarity = PlayerSearchFilter::filled_familiarity();
}

void clear_player_filter(PlayerSearchFilter& filter) {
  clear_advanced_fields(filter);
  filter.query.clear();
  filter.my_clubs = false;
}

void open_advanced_search(AdvancedSearchState& state, const PlayerSearchFilter& filter) {
  // A second call while the window is open must not take a new snapshot, or Cancel would restore
  // the edited filter instead of the one from before opening.
  if (state.open) return;
  state.snapshot = filter;
  state.open = true;
}

void apply_advanced_action(AdvancedSearchState& state, PlayerSearchFilter& filter,
                           AdvancedSearchAction action) {
  switch (action) {
    case AdvancedSearchAction::None: break;
    case AdvancedSearchAction::Ok:
      // The edits are already in the filter, so accepting only drops the snapshot. Nothing is
      // validated here; advanced_ok_enabled tells whether the filter is valid.
      state.snapshot.reset();
      state.open = false;
      break;
    case AdvancedSearchAction::Cancel:
      // Restores the whole filter, so a query or my_clubs change made since opening is undone too.
      if (state.snapshot) filter = *state.snapshot;
      state.snapshot.reset();
      state.open = false;
      break;
    // Keeps the window open and the snapshot in place, so Cancel can still bring the cleared
    // fields back.
    case AdvancedSearchAction::ClearAll: clear_advanced_fields(filter); break;
  }
}

// Keeps both the edits and the snapshot; the next open_advanced_search replaces that snapshot.
void close_advanced_search(AdvancedSearchState& state) { state.open = false; }

bool advanced_ok_enabled(const PlayerSearchFilter& filter) {
  return !validate_player_filter(filter).has_value();
}

bool advanced_club_field_enabled(const PlayerSearchFilter& filter) { return !filter.my_clubs; }

std::string_view position_checkbox_label(std::size_t row) {
  if (row == 1) return "LIB (Líbero)";
  return row < kPositionCount ? ADVANCED_SEARCH_POSITIONS[row].abbreviation : std::string_view{};
}

bool position_selected(const PlayerSearchFilter& filter, std::size_t row) {
  return row < kPositionCount && (filter.position_mask >> row & 1u) != 0;
}

void set_position_selected(PlayerSearchFilter& filter, std::size_t row, bool on) {
  if (row >= kPositionCount) return;
  // Row 3 gives the bit 8. The casts bring the results back to 16 bits, since the shift and mask
  // operations work on wider integers.
  const auto bit = static_cast<std::uint16_t>(1u << row);
  filter.position_mask = static_cast<std::uint16_t>(on ? filter.position_mask | bit
                                                       : filter.position_mask & ~bit);
}

void set_min_familiarity(PlayerSearchFilter& filter, std::size_t row, int value) {
  if (row >= kPositionCount) return;
  // Clamped before the cast: 300 becomes 20, while casting first would wrap it to 44.
  filter.min_familiarity[row] = static_cast<std::uint8_t>(std::clamp(value, 1, 20));
}

AdvancedWindowGeometry advanced_window_geometry(float w, float h) {
  // A window of 360 by 600 gives 328, 336 and 450 for the computed values; at 1000 by 1000 the
  // caps give 440 and 480, while the fourth value has no cap and is 976.
  return AdvancedWindowGeometry{std::clamp(w - 32.0f, 200.0f, 440.0f),
                                200.0f,
                                32.0f,
                                std::max(w - 24.0f, 200.0f),
                                420.0f,
                                std::clamp(h - 150.0f, 40.0f, 480.0f)};
}

// The rows hold pointers to members, not to strings, so the same table works with whichever filter
// object it is applied to.
std::array<RangeRow, 3> advanced_range_rows() {
  return {{{"Idade ≥", &PlayerSearchFilter::age_min_text, &PlayerSearchFilter::age_max_text},
           {"CA ≥", &PlayerSearchFilter::ca_min_text, &PlayerSearchFilter::ca_max_text},
           {"PA ≥", &PlayerSearchFilter::pa_min_text, &PlayerSearchFilter::pa_max_text}}};
}

}  // namespace velquor::search
