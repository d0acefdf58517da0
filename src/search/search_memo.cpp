/*
 * Keeps the last player, staff and club search results and redoes just the stages whose inputs
 * changed. A search first binds to its list object, building lowered names, name ranks and any tie
 * orders once per object. It then rebuilds the matches if the filter apart from its sort, or the
 * ages it used, changed, and last sorts again if the column, direction, matches or ages used
 * changed. The stages must run in that order: restarting the matches marks the order stale, and
 * the sort reads the match numbers stored while collecting. Results are returned by reference, so
 * a later search overwrites them.
 */
#include "search/search_memo.hpp"

#include <algorithm>
#include <numeric>

#include "core/unicode.hpp"
#include "search/row_age.hpp"

namespace velquor::search {

namespace {

// Stands for a missing age in the 16-bit age column; stored_age turns it back into none.
constexpr std::uint16_t kNoAge = 0xFFFF;
// The highest column rank, so a row given it sorts behind lower ranks. It is also the top for
// reversing UIDs, and the row count must stay below it.
constexpr std::uint32_t kLast = 0xFFFFFFFFu;

// Returned by reference when a search has no usable input, so it has to outlive the call.
const SearchResult kEmpty{};

template <class T>
std::size_t vector_bytes(const std::vector<T>& v) {
  // Capacity rather than size, since the spare room is allocated too.
  return v.capacity() * sizeof(T);
}

std::optional<std::uint16_t> stored_age(std::uint16_t a) {
  if (a == kNoAge) return std::nullopt;
  return a;
}

// Eight bytes of a text from `from` on as a number that orders as the bytes do (missing bytes
// count as 0, so equal numbers still need the texts compared).
std::uint64_t prefix_key(std::string_view s, std::size_t from) {
  // "AB" from 0 gives 0x4142000000000000, and from 8 it gives 0. The first byte ends up highest,
  // which makes number order equal byte order.
  std::uint64_t k = 0;
  for (std::size_t i = from; i < from + 8; ++i) {
    // The cast to unsigned char keeps bytes from 0x80 up, as in accented letters, from turning
    // negative and spoiling the order.
    k = k << 8 | (i < s.size() ? static_cast<unsigned char>(s[i]) : 0u);
  }
  return k;
}

// Dense ranks of texts in byte order: equal texts share a rank, rank 0 is the smallest. The
// sort compares 16-byte prefixes held beside each entry, and reads the texts themselves only
// when those are equal.
template <class TextOf>
std::vector<std::uint32_t> dense_ranks(std::size_t n, TextOf text_of) {
  struct Entry {
    std::uint64_t head;
    std::uint64_t next;
    std::uint32_t row;
  };
  // Row numbers are held in 32 bits here; the searches check the list size with within_keys before
  // they index.
  std::vector<Entry> entries(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view t = text_of(i);
    entries[i] = Entry{prefix_key(t, 0), prefix_key(t, 8), static_cast<std::uint32_t>(i)};
  }
  const auto same_prefix = [](const Entry& a, const Entry& b) {
    return a.head == b.head && a.next == b.next;
  };
  std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    if (a.head != b.head) return a.head < b.head;
    if (a.next != b.next) return a.next < b.next;
    // string_view compares chars as unsigned bytes, so this agrees with the prefix order above. It
    // also settles texts that differ only after byte 16 or by trailing zero bytes.
    return text_of(a.row) < text_of(b.row);
  });
  std::vector<std::uint32_t> ranks(n);
  std::uint32_t rank = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Sorted texts "Ana", "Ana", "Bea" get ranks 0, 0, 1. Unequal prefixes already prove a new
    // text, so the texts are read only when the prefixes agree.
    if (i > 0 && (!same_prefix(entries[i], entries[i - 1]) ||
                  text_of(entries[i].row) != text_of(entries[i - 1].row))) {
      ++rank;
    }
    ranks[entries[i].row] = rank;
  }
  return ranks;
}

// The rows in the order of a 64-bit tie-break key, equal keys in list order.
template <class KeyOf>
memo_parts::TieOrder tie_order(std::size_t n, KeyOf key_of) {
  // The row index is the second half of the pair, so equal keys fall back to list order even
  // though std::sort is not stable. Keys 30, 10, 20 give row_at 1, 2, 0 and of_row 2, 0, 1; the
  // two arrays are inverses of each other.
  std::vector<std::pair<std::uint64_t, RowIndex>> keyed(n);
  for (std::size_t i = 0; i < n; ++i) keyed[i] = {key_of(i), static_cast<RowIndex>(i)};
  std::sort(keyed.begin(), keyed.end());
  memo_parts::TieOrder ties;
  ties.row_at.resize(n);
  ties.of_row.resize(n);
  for (std::size_t t = 0; t < n; ++t) {
    ties.row_at[t] = keyed[t].second;
    ties.of_row[keyed[t].second] = static_cast<RowIndex>(t);
  }
  return ties;
}

// The column rank fills the high half and the tie id the low half, so a plain number comparison
// orders by column first. Rank 2 with tie 5 is 0x0000000200000005.
std::uint64_t sort_key(std::uint32_t major, RowIndex tie) {
  return static_cast<std::uint64_t>(major) << 32 | tie;
}

// Reverses the rank instead of the comparison, so ties keep the same ascending order in both
// directions. v must not exceed top or the subtraction wraps; with top 255, a value of 150 becomes
// 105 when descending.
std::uint32_t directed(std::uint32_t v, std::uint32_t top, bool descending) {
  return descending ? top - v : v;
}

// A missing age skips the reversal and gets kLast, which is above any 16-bit age, so such rows
// come last in both directions.
std::uint32_t age_major(std::optional<std::uint16_t> age, bool descending) {
  if (!age) return kLast;
  return directed(*age, 0xFFFF, descending);
}

// The column rank of a person row for the columns players and staff share.
template <class Column, class Row>
std::uint32_t person_major(Column column, bool descending, const Row& row,
                           std::uint32_t name_rank, std::uint32_t name_top,
                           std::optional<std::uint16_t> age) {
  switch (column) {
    case Column::Uid: return directed(row.uid, kLast, descending);
    case Column::Name: return directed(name_rank, name_top, descending);
    case Column::Ca: return directed(row.ca, 255, descending);
    case Column::Pa: return directed(row.pa, 255, descending);
    case Column::Age: return age_major(age, descending);
    // Other columns give all rows the same rank and leave the order to the tie ids. The staff
    // search ranks its Role column itself before it would get here.
    default: return 0;
  }
}

// The top name rank of a list of `rows` rows.
std::uint32_t rank_top(std::size_t rows) {
  // Dense ranks cannot pass rows - 1, and duplicates only make them smaller, so this is a valid
  // top for directed. An empty list gives 0 instead of wrapping.
  return static_cast<std::uint32_t>(rows == 0 ? 0 : rows - 1);
}

// Whether a list of `rows` rows has room for the row indexes and tie ids.
bool within_keys(std::size_t rows) { return rows < kLast; }

// Filters without the sort, for comparing the keys of the matches.
PlayerSearchFilter without_sort(PlayerSearchFilter f) {
  // Fixed values make two filters that differ only in their sort compare equal, so changing the
  // sort reorders the matches without running the predicate again.
  f.sort_column = PlayerSortColumn::Pa;
  f.descending = true;
  return f;
}
StaffSearchState without_sort(StaffSearchState s) {
  s.sort_column = StaffSortColumn::Uid;
  s.descending = false;
  return s;
}

// The role shown for the levels as a role id, kRoleCount for "-"; the same choice as
// staff_role_label.
std::size_t role_shown(const std::array<std::uint8_t, kRoleCount>& levels,
                       std::optional<std::uint8_t> role_filter) {
  // The id is found back from the label text, so the choice of role stays in staff_role_label
  // alone. If two ids shared a label, the lower one would be returned.
  const std::string_view label = staff_role_label(levels, role_filter);
  for (std::size_t id = 0; id < kRoleCount; ++id) {
    if (STAFF_ROLE_LABELS[id] == label) return id;
  }
  return kRoleCount;
}

// The byte-order rank of each role text, "-" included at kRoleCount.
std::array<std::uint32_t, kRoleCount + 1> role_text_ranks() {
  std::array<std::string_view, kRoleCount + 1> texts{};
  for (std::size_t id = 0; id < kRoleCount; ++id) texts[id] = STAFF_ROLE_LABELS[id];
  texts[kRoleCount] = "-";
  // Ranking by text makes the Role column sort by what the row shows, not by role id. There are
  // kRoleCount + 1 texts, so no rank exceeds kRoleCount, the top the staff search reverses
  // against.
  const auto ranks = dense_ranks(texts.size(), [&](std::size_t i) { return texts[i]; });
  std::array<std::uint32_t, kRoleCount + 1> out{};
  std::copy(ranks.begin(), ranks.end(), out.begin());
  return out;
}

}  // namespace

// Puts all lowered names in one text block instead of one string per row. starts_ gets one more
// entry than there are rows, so the name of row i lies between starts_[i] and starts_[i + 1], and
// an empty name has two equal starts.
template <class Rows, class Name>
void LoweredNames::build(const Rows& rows, Name name) {
  text_.clear();
  starts_.clear();
  starts_.reserve(rows.size() + 1);
  starts_.push_back(0);
  std::size_t total = 0;
  for (const auto& row : rows) total += name(row).size();
  // Lowering can change a character's length in UTF-8, hence the spare eighth. It is only a
  // reservation; the text still grows if that is too little.
  text_.reserve(total + total / 8);
  // As unicode_lower, written straight into the block: ASCII letters at once, other characters
  // through the Unicode table, bytes that are no UTF-8 kept as they are.
  for (const auto& row : rows) {
    const std::string_view n = name(row);
    for (std::size_t i = 0; i < n.size();) {
      const auto byte = static_cast<unsigned char>(n[i]);
      if (byte < 0x80) {
        text_.push_back(byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 32) : n[i]);
        ++i;
        continue;
      }
      const auto c = decode_utf8_at(n, i);
      // Stepping by a single byte keeps the loop moving and lets decoding resume at the next byte.
      if (!c) {
        text_.push_back(n[i]);
        ++i;
        continue;
      }
      append_unicode_lower(text_, c->cp);
      i += c->length;
    }
    starts_.push_back(text_.size());
  }
  text_.shrink_to_fit();
}

std::size_t LoweredNames::bytes() const { return text_.capacity() + vector_bytes(starts_); }

// Both the address and the shared ownership must agree. The weak reference does not keep the lists
// alive, but it does keep their control block, so new lists allocated at the address of freed ones
// are not taken for the old ones. A null pointer matches nothing.
bool ListsIdentity::same(const SharedSearchLists& lists) const {
  return lists != nullptr && raw_ == lists.get() && !weak_.owner_before(lists) &&
         !lists.owner_before(weak_);
}

void ListsIdentity::set(const SharedSearchLists& lists) {
  weak_ = lists;
  raw_ = lists.get();
}

void ListsIdentity::reset() {
  weak_.reset();
  raw_ = nullptr;
}

// ---- the parts every memo keeps ----

namespace memo_parts {

std::size_t TieOrder::bytes() const { return vector_bytes(of_row) + vector_bytes(row_at); }

// Binds the memo to the lists and tells whether index has to be called before anything else. Other
// lists drop all that was kept, since the ranks, matches and order are row numbers of the old
// rows.
template <class Key, class Column>
bool KeptSearch<Key, Column>::open(const SharedSearchLists& lists) {
  if (!lists_.same(lists)) {
    *this = KeptSearch{};
    lists_.set(lists);
  }
  return !indexed_;
}

template <class Key, class Column>
template <class Rows, class Name, class Ranked>
void KeptSearch<Key, Column>::index(const Rows& rows, Name name, Ranked ranked) {
  // The lowered names must be built before the ranks, because the club search's `ranked` callback
  // reads them back through lowered().
  lowered_.build(rows, name);
  name_rank_ = dense_ranks(rows.size(), ranked);
  // One entry per row of the list; only the entries of rows in the current matches mean anything,
  // and collect leaves the others as they were.
  match_of_row_.assign(rows.size(), 0);
  indexed_ = true;
}

template <class Key, class Column>
bool KeptSearch<Key, Column>::stale(const Key& key) const {
  return !matched_ || !(key_ == key);
}

// The key is recorded before any matching is done. A filter that cannot be searched therefore
// keeps its empty result and is not tried again until the key changes. Clearing ordered_ forces a
// sort, which also resizes the old order to the new matches.
template <class Key, class Column>
void KeptSearch<Key, Column>::restart(const Key& key) {
  result_.matches.clear();
  matched_ = true;
  key_ = key;
  ordered_ = false;
}

// Appends the passing rows in list order and notes each one's place in the matches. If rows 2 and
// 5 pass, matches is 2, 5 and match_of_row_[5] is 1. It only adds, so restart has to come first.
template <class Key, class Column>
template <class Keep>
void KeptSearch<Key, Column>::collect(std::size_t rows, Keep keep) {
  for (std::size_t i = 0; i < rows; ++i) {
    if (keep(i)) {
      match_of_row_[i] = static_cast<RowIndex>(result_.matches.size());
      result_.matches.push_back(static_cast<RowIndex>(i));
    }
  }
}

template <class Key, class Column>
bool KeptSearch<Key, Column>::order_stale(Column column, bool descending) const {
  return !ordered_ || column_ != column || descending_ != descending;
}

// The column rank is worked out once per match, not once per comparison. Tie ids differ between
// rows, so no two keys are equal and the unstable std::sort still gives one fixed order.
template <class Key, class Column>
template <class Ties, class Major>
void KeptSearch<Key, Column>::sort(Column column, bool descending, const Ties& ties,
                                   Major major) {
  column_ = column;
  descending_ = descending;
  // One sort of the keys (column rank above, tie id below), each then turned into its match.
  std::vector<std::uint64_t> keys(result_.matches.size());
  for (std::size_t m = 0; m < result_.matches.size(); ++m) {
    const RowIndex r = result_.matches[m];
    keys[m] = sort_key(major(r), ties.tie_of(r));
  }
  std::sort(keys.begin(), keys.end());
  result_.order.resize(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // The low half of the key leads from tie id to row and from row to match number. The order
    // thus holds positions in matches, not row numbers: if row 5 is match 1 and has the smallest
    // key, order[0] is 1.
    const auto tie = static_cast<RowIndex>(keys[i] & 0xFFFFFFFFu);
    result_.order[i] = match_of_row_[ties.row_of(tie)];
  }
  ordered_ = true;
}

template <class Key, class Column>
std::size_t KeptSearch<Key, Column>::bytes() const {
  // Counts the arrays and the lowered text; strings held inside the kept key are not included.
  return lowered_.bytes() + vector_bytes(name_rank_) + vector_bytes(match_of_row_) +
         vector_bytes(result_.matches) + vector_bytes(result_.order);
}

// Only notes what the next ages should be based on. Ages worked out for an earlier schema or date
// stay in place until ensure replaces them, and current() tells the two apart.
void RowAges::set_search(const fields::ReleaseSchema* schema,
                         std::optional<fields::GameDate> date) {
  schema_ = schema;
  date_ = date;
}

bool RowAges::current() const { return aged_ && age_schema_ == schema_ && age_date_ == date_; }

// Works out the whole age column, or nothing if it is still current. It does not notice a change
// of rows, so reset must be called when the lists change, and set_search must have given a schema
// before.
template <class Rows>
void RowAges::ensure(const Rows& rows) {
  if (current()) return;
  const auto dob = dob_offset_of_(*schema_);
  ages_.resize(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ages_[i] = age_of_row(rows[i].image, rows[i].birth_year, dob, schema_->base_year, date_)
                   .value_or(kNoAge);
  }
  aged_ = true;
  age_schema_ = schema_;
  age_date_ = date_;
}

std::optional<std::uint16_t> RowAges::at(RowIndex row) const { return stored_age(ages_[row]); }

template <class Row>
std::optional<std::uint16_t> RowAges::of(RowIndex index, const Row& row) const {
  // No schema is set before the first search or after a clear, so there is no age to give yet.
  if (schema_ == nullptr) return std::nullopt;
  if (current() && index < ages_.size()) return at(index);
  // The column may not have been filled, as when neither the filter nor the sort needs ages; then
  // just this row's age is worked out, by the same rule.
  return age_of_row(row.image, row.birth_year, dob_offset_of_(*schema_), schema_->base_year,
                    date_);
}

// Keeps only the function that finds the date of birth's offset. The schema and date go too, which
// is why the searches call set_search after index_lists and not before.
void RowAges::reset() { *this = RowAges{dob_offset_of_}; }

std::size_t RowAges::bytes() const { return vector_bytes(ages_); }

}  // namespace memo_parts

// ---- players ----

void PlayerSearchMemo::clear() { *this = PlayerSearchMemo{}; }

std::size_t PlayerSearchMemo::memory_bytes() const {
  return kept_.bytes() + ties_.bytes() + ages_.bytes();
}

std::optional<std::uint16_t> PlayerSearchMemo::age_of(RowIndex index, const PlayerRow& row) const {
  return ages_.of(index, row);
}

void PlayerSearchMemo::index_lists(const SearchLists& lists) {
  const auto& rows = lists.players;
  ages_.reset();  // they were of the rows before
  // Rows that tie in the sorted column go by record address, as the header promises for
  // compare_player_rows.
  ties_ = tie_order(rows.size(), [&](std::size_t i) { return rows[i].address; });
  kept_.index(
      rows, [](const PlayerRow& r) -> std::string_view { return r.name; },
      [&](std::size_t i) -> std::string_view { return rows[i].name; });
}

const SearchResult& PlayerSearchMemo::search(const SharedSearchLists& lists,
                                             const PlayerSearchContext& context,
                                             const PlayerSearchFilter& filter) {
  // Unusable input also empties the memo, so the next usable search indexes its lists from the
  // start.
  if (lists == nullptr || context.schema == nullptr || !within_keys(lists->players.size())) {
    clear();
    return kEmpty;
  }
  if (kept_.open(lists)) index_lists(*lists);
  const auto& rows = lists->players;
  PlayerSearchContext effective = context;
  // The managed clubs belong to the lists the memo is keyed on.
  effective.managed = lists->managed_clubs ? &*lists->managed_clubs : nullptr;
  ages_.set_search(context.schema, context.date);
  // The managed clubs need no place in the key: they come from the lists, and other lists reset
  // the memo anyway.
  const MatchKey key{context.schema, context.club_filter_available, without_sort(filter)};
  // The ages are asked separately because the key does not hold the game date.
  if (kept_.stale(key) || ages_.match_stale()) {
    kept_.restart(key);
    // Cleared first, so that a filter without bounds is not left marked as depending on ages.
    ages_.match_used = false;
    // Without bounds nothing is collected, and the matches stay empty after the restart.
    if (const auto bounds = player_bounds(filter, effective)) {
      // Without an age bound the predicate never reads the age.
      ages_.match_used = bounds->age_min || bounds->age_max;
      if (ages_.match_used) ages_.ensure(rows);
      const PositionOffsets positions = position_offsets(*context.schema);
      kept_.collect(rows.size(), [&](std::size_t i) {
        const auto age = ages_.match_used ? ages_.at(static_cast<RowIndex>(i)) : std::nullopt;
        return player_matches(rows[i], kept_.lowered(i), age, *bounds, positions,
                              effective.managed);
      });
    }
  }
  // New matches lead here as well, since restart cleared the flag that order_stale reads.
  if (kept_.order_stale(filter.sort_column, filter.descending) || ages_.order_stale()) {
    // Records whether this order depends on ages, for the staleness check of the next search.
    ages_.order_used = filter.sort_column == PlayerSortColumn::Age;
    if (ages_.order_used) ages_.ensure(rows);
    const auto top = rank_top(rows.size());
    kept_.sort(filter.sort_column, filter.descending, ties_, [&](RowIndex r) {
      return person_major(filter.sort_column, filter.descending, rows[r], kept_.name_rank(r), top,
                          ages_.order_used ? ages_.at(r) : std::nullopt);
    });
  }
  return kept_.result();
}

const SearchResult& PlayerSearchMemo::search(const SharedSearchLists& lists,
                                             const game_identity::GameBuild& build,
                                             std::optional<fields::GameDate> date,
                                             const PlayerSearchFilter& filter) {
  // Null will do for the managed clubs, as the other overload takes them from the lists.
  return search(lists, player_search_context(build, date, nullptr), filter);
}

// ---- staff ----

void StaffSearchMemo::clear() { *this = StaffSearchMemo{}; }

std::size_t StaffSearchMemo::memory_bytes() const { return kept_.bytes() + ages_.bytes(); }

std::optional<std::uint16_t> StaffSearchMemo::age_of(RowIndex index, const StaffRow& row) const {
  return ages_.of(index, row);
}

void StaffSearchMemo::index_lists(const SearchLists& lists) {
  const auto& rows = lists.staff;
  ages_.reset();  // they were of the rows before
  // No tie order is built for staff, because ListOrder is used for their ties.
  kept_.index(
      rows, [](const StaffRow& r) -> std::string_view { return r.name; },
      [&](std::size_t i) -> std::string_view { return rows[i].name; });
}

const SearchResult& StaffSearchMemo::search(const SharedSearchLists& lists,
                                            const fields::ReleaseSchema* schema,
                                            std::optional<fields::GameDate> date,
                                            const StaffSearchState& state) {
  if (lists == nullptr || schema == nullptr || !within_keys(lists->staff.size())) {
    clear();
    return kEmpty;
  }
  if (kept_.open(lists)) index_lists(*lists);
  const auto& rows = lists->staff;
  ages_.set_search(schema, date);
  const MatchKey key{schema, without_sort(state)};
  if (kept_.stale(key) || ages_.match_stale()) {
    kept_.restart(key);
    ages_.match_used = false;
    const SearchQuery query = parse_search_query(state.query);
    // A filter that fails its checks leaves the matches empty, as for players.
    if (const auto bounds = validate_staff_filter(state)) {
      // Without an age bound the predicate never reads the age.
      ages_.match_used = bounds->age_min || bounds->age_max;
      if (ages_.match_used) ages_.ensure(rows);
      const std::vector<std::string> words = matching_words(query.words);
      kept_.collect(rows.size(), [&](std::size_t i) {
        const auto age = ages_.match_used ? ages_.at(static_cast<RowIndex>(i)) : std::nullopt;
        return staff_matches(rows[i], kept_.lowered(i), age, *bounds, state.role_filter, query,
                             words);
      });
    }
  }
  if (kept_.order_stale(state.sort_column, state.descending) || ages_.order_stale()) {
    // The ranks depend only on the constant label table, so they are worked out once and shared by
    // later searches.
    static const auto kRoleRanks = role_text_ranks();
    ages_.order_used = state.sort_column == StaffSortColumn::Age;
    if (ages_.order_used) ages_.ensure(rows);
    const auto top = rank_top(rows.size());
    // Equal keys keep the list's order.
    kept_.sort(state.sort_column, state.descending, memo_parts::ListOrder{}, [&](RowIndex r) {
      if (state.sort_column == StaffSortColumn::Role) {
        // "-" is ranked like any other text here, so unlike a missing age it moves when the
        // direction is reversed.
        return directed(kRoleRanks[role_shown(rows[r].role_levels, state.role_filter)],
                        static_cast<std::uint32_t>(kRoleCount), state.descending);
      }
      return person_major(state.sort_column, state.descending, rows[r], kept_.name_rank(r), top,
                          ages_.order_used ? ages_.at(r) : std::nullopt);
    });
  }
  return kept_.result();
}

// ---- clubs ----

void ClubSearchMemo::clear() { *this = ClubSearchMemo{}; }

std::size_t ClubSearchMemo::memory_bytes() const {
  return kept_.bytes() + lowered_full_.bytes() + vector_bytes(budget_rank_) + ties_.bytes();
}

void ClubSearchMemo::index_lists(const SearchLists& lists) {
  const auto& rows = lists.clubs;
  // Names ranked as the page sorts them: lower-cased.
  kept_.index(
      rows, [](const ClubRow& r) -> std::string_view { return r.name; },
      [&](std::size_t i) { return kept_.lowered(i); });
  // The full names are used only for matching, so they are lowered but not ranked.
  lowered_full_.build(rows, [](const ClubRow& r) -> std::string_view { return r.full_name; });
  // Budgets ranked among the rows that have one; the others get no rank.
  std::vector<std::uint32_t> budgets;
  for (const ClubRow& r : rows) {
    if (r.transfer_budget) budgets.push_back(*r.transfer_budget);
  }
  std::sort(budgets.begin(), budgets.end());
  // Only distinct values remain, so a budget's position in this array is its dense rank.
  budgets.erase(std::unique(budgets.begin(), budgets.end()), budgets.end());
  budget_ranks_ = static_cast<std::uint32_t>(budgets.size());
  budget_rank_.resize(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Budgets 5, none, 9, 5 leave 5, 9 and give ranks 0, kLast, 1, 0. The lower_bound search finds
    // an exact match, as each budget looked up was put in above.
    budget_rank_[i] =
        rows[i].transfer_budget
            ? static_cast<std::uint32_t>(
                  std::lower_bound(budgets.begin(), budgets.end(), *rows[i].transfer_budget) -
                  budgets.begin())
            : kLast;
  }
  // By UID, then address: the address's rank among the clubs fits below the UID.
  const memo_parts::TieOrder by_address =
      tie_order(rows.size(), [&](std::size_t i) { return rows[i].address; });
  // A full 64-bit address would not fit beside the UID, but its rank among the clubs fits in the
  // low 32 bits. UID 7 with address rank 3 gives 0x0000000700000003.
  ties_ = tie_order(rows.size(), [&](std::size_t i) {
    return static_cast<std::uint64_t>(rows[i].uid) << 32 | by_address.of_row[i];
  });
}

const SearchResult& ClubSearchMemo::search(const SharedSearchLists& lists,
                                           const ClubSearchState& state, ClubSortColumn column,
                                           bool descending) {
  if (lists == nullptr || !within_keys(lists->clubs.size())) {
    clear();
    return kEmpty;
  }
  if (kept_.open(lists)) index_lists(*lists);
  const auto& rows = lists->clubs;
  // The column and direction come as separate arguments, so the state serves as the key unchanged;
  // no ages are involved for clubs.
  if (kept_.stale(state)) {
    kept_.restart(state);
    const ClubQuery query = parse_club_query(state.query);
    // A query with an error gives no matches.
    if (!query.error) {
      const std::vector<std::string> words = matching_words(query.words);
      kept_.collect(rows.size(), [&](std::size_t i) {
        return club_matches(rows[i], kept_.lowered(i), lowered_full_[i], query, words,
                            state.women_only);
      });
    }
  }
  if (kept_.order_stale(column, descending)) {
    const auto top = rank_top(rows.size());
    kept_.sort(column, descending, ties_, [&](RowIndex r) -> std::uint32_t {
      switch (column) {
        case ClubSortColumn::Name: return directed(kept_.name_rank(r), top, descending);
        case ClubSortColumn::Uid: return directed(rows[r].uid, kLast, descending);
        case ClubSortColumn::TransferBudget:
          // Clubs without a budget stay last in both directions. The top is computed only for a
          // row that has a rank, so budget_ranks_ is at least 1 there and the subtraction cannot
          // wrap.
          return budget_rank_[r] == kLast ? kLast
                                          : directed(budget_rank_[r], budget_ranks_ - 1, descending);
      }
      return 0;
    });
  }
  return kept_.result();
}

}  // namespace velquor::search
