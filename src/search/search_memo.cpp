#include "search/search_memo.hpp"

#include <algorithm>
#include <numeric>

#include "core/unicode.hpp"
#include "search/row_age.hpp"

namespace velquor::search {

namespace {

constexpr std::uint16_t kNoAge = 0xFFFF;
constexpr std::uint32_t kLast = 0xFFFFFFFFu;

const SearchResult kEmpty{};

template <class T>
std::size_t vector_bytes(const std::vector<T>& v) {
  return v.capacity() * sizeof(T);
}

std::optional<std::uint16_t> stored_age(std::uint16_t a) {
  if (a == kNoAge) return std::nullopt;
  return a;
}

// Eight bytes of a text from `from` on as a number that orders as the bytes do (missing bytes
// count as 0, so equal numbers still need the texts compared).
std::uint64_t prefix_key(std::string_view s, std::size_t from) {
  std::uint64_t k = 0;
  for (std::size_t i = from; i < from + 8; ++i) {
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
    return text_of(a.row) < text_of(b.row);
  });
  std::vector<std::uint32_t> ranks(n);
  std::uint32_t rank = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && (!same_prefix(entries[i], entries[i - 1]) ||
                  text_of(entries[i].row) != text_of(entries[i - 1].row))) {
      ++rank;
    }
    ranks[entries[i].row] = rank;
  }
  return ranks;
}

// The rows in the order of a 64-bit tie-break key, equal keys in list order, and each row's
// place in it.
template <class KeyOf>
void tie_ranks(std::size_t n, KeyOf key_of, std::vector<RowIndex>& tie_of_row,
               std::vector<RowIndex>& row_of_tie) {
  std::vector<std::pair<std::uint64_t, RowIndex>> keyed(n);
  for (std::size_t i = 0; i < n; ++i) keyed[i] = {key_of(i), static_cast<RowIndex>(i)};
  std::sort(keyed.begin(), keyed.end());
  row_of_tie.resize(n);
  tie_of_row.resize(n);
  for (std::size_t t = 0; t < n; ++t) {
    row_of_tie[t] = keyed[t].second;
    tie_of_row[keyed[t].second] = static_cast<RowIndex>(t);
  }
}

// Sorts the keys (column rank above, tie id below) and turns each into its match index.
template <class MatchOfTie>
void keys_to_order(std::vector<std::uint64_t>& keys, std::vector<RowIndex>& order,
                   MatchOfTie match_of_tie) {
  std::sort(keys.begin(), keys.end());
  order.resize(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    order[i] = match_of_tie(static_cast<RowIndex>(keys[i] & 0xFFFFFFFFu));
  }
}

std::uint64_t key(std::uint32_t major, RowIndex tie) {
  return static_cast<std::uint64_t>(major) << 32 | tie;
}

std::uint32_t directed(std::uint32_t v, std::uint32_t top, bool descending) {
  return descending ? top - v : v;
}

std::uint32_t age_major(std::uint16_t age, bool descending) {
  if (age == kNoAge) return kLast;
  return directed(age, 0xFFFF, descending);
}

// Filters without the sort, for comparing the keys of the matches.
PlayerSearchFilter without_sort(PlayerSearchFilter f) {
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
  const auto ranks = dense_ranks(texts.size(), [&](std::size_t i) { return texts[i]; });
  std::array<std::uint32_t, kRoleCount + 1> out{};
  std::copy(ranks.begin(), ranks.end(), out.begin());
  return out;
}

}  // namespace

template <class Rows, class Name>
void LoweredNames::build(const Rows& rows, Name name) {
  text_.clear();
  starts_.clear();
  starts_.reserve(rows.size() + 1);
  starts_.push_back(0);
  std::size_t total = 0;
  for (const auto& row : rows) total += name(row).size();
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

// ---- players ----

void PlayerSearchMemo::clear() { *this = PlayerSearchMemo{}; }

std::size_t PlayerSearchMemo::memory_bytes() const {
  return lowered_.bytes() + vector_bytes(name_rank_) + vector_bytes(tie_of_row_) +
         vector_bytes(row_of_tie_) + vector_bytes(ages_) + vector_bytes(match_of_row_) +
         vector_bytes(result_.matches) + vector_bytes(result_.order);
}

std::optional<std::uint16_t> PlayerSearchMemo::age_of(RowIndex index, const PlayerRow& row) const {
  if (schema_ == nullptr) return std::nullopt;
  if (ages_current() && index < ages_.size()) return stored_age(ages_[index]);
  return player_row_age(row, *schema_, date_);
}

bool PlayerSearchMemo::ages_current() const {
  return aged_ && age_schema_ == schema_ && age_date_ == date_;
}

void PlayerSearchMemo::index_lists(const SearchLists& lists) {
  const auto& rows = lists.players;
  lowered_.build(rows, [](const PlayerRow& r) -> std::string_view { return r.name; });
  name_rank_ = dense_ranks(rows.size(), [&](std::size_t i) -> std::string_view {
    return rows[i].name;
  });
  tie_ranks(
      rows.size(), [&](std::size_t i) { return rows[i].address; }, tie_of_row_, row_of_tie_);
  match_of_row_.assign(rows.size(), 0);
  indexed_ = true;
}

void PlayerSearchMemo::ensure_ages(const SearchLists& lists) {
  if (ages_current()) return;
  const auto dob = player_dob_offset(*schema_);
  ages_.resize(lists.players.size());
  for (std::size_t i = 0; i < lists.players.size(); ++i) {
    ages_[i] = player_row_age_at(lists.players[i], dob, schema_->base_year, date_).value_or(kNoAge);
  }
  aged_ = true;
  age_schema_ = schema_;
  age_date_ = date_;
}

void PlayerSearchMemo::compute_order(const SearchLists& lists) {
  const auto& rows = lists.players;
  const bool desc = order_descending_;
  const auto top = static_cast<std::uint32_t>(rows.empty() ? 0 : rows.size() - 1);
  std::vector<std::uint64_t> keys(result_.matches.size());
  for (std::size_t m = 0; m < result_.matches.size(); ++m) {
    const RowIndex r = result_.matches[m];
    const PlayerRow& row = rows[r];
    std::uint32_t major = 0;
    switch (order_column_) {
      case PlayerSortColumn::Uid: major = directed(row.uid, kLast, desc); break;
      case PlayerSortColumn::Name: major = directed(name_rank_[r], top, desc); break;
      case PlayerSortColumn::Ca: major = directed(row.ca, 255, desc); break;
      case PlayerSortColumn::Pa: major = directed(row.pa, 255, desc); break;
      case PlayerSortColumn::Age: major = age_major(ages_[r], desc); break;
    }
    keys[m] = key(major, tie_of_row_[r]);
  }
  keys_to_order(keys, result_.order,
                [&](RowIndex tie) { return match_of_row_[row_of_tie_[tie]]; });
  ordered_ = true;
}

const SearchResult& PlayerSearchMemo::search(const SharedSearchLists& lists,
                                             const PlayerSearchContext& context,
                                             const PlayerSearchFilter& filter) {
  if (lists == nullptr || context.schema == nullptr || lists->players.size() >= kLast) {
    clear();
    return kEmpty;
  }
  if (!lists_.same(lists)) {
    clear();
    lists_.set(lists);
  }
  if (!indexed_) index_lists(*lists);
  PlayerSearchContext effective = context;
  // The managed clubs belong to the lists the memo is keyed on.
  effective.managed = lists->managed_clubs ? &*lists->managed_clubs : nullptr;
  schema_ = context.schema;
  date_ = context.date;
  const PlayerSearchFilter key_filter = without_sort(filter);
  if (!matched_ || match_schema_ != context.schema ||
      match_club_available_ != context.club_filter_available || !(match_filter_ == key_filter) ||
      (match_used_ages_ && !ages_current())) {
    result_.matches.clear();
    match_used_ages_ = false;
    if (const auto bounds = player_bounds(filter, effective)) {
      // Without an age bound the predicate never reads the age.
      match_used_ages_ = bounds->age_min || bounds->age_max;
      if (match_used_ages_) ensure_ages(*lists);
      const PositionOffsets positions = position_offsets(*context.schema);
      const auto& rows = lists->players;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto age = match_used_ages_ ? stored_age(ages_[i]) : std::nullopt;
        if (player_matches(rows[i], lowered_[i], age, *bounds, positions, effective.managed)) {
          match_of_row_[i] = static_cast<RowIndex>(result_.matches.size());
          result_.matches.push_back(static_cast<RowIndex>(i));
        }
      }
    }
    matched_ = true;
    match_schema_ = context.schema;
    match_club_available_ = context.club_filter_available;
    match_filter_ = key_filter;
    ordered_ = false;
  }
  if (!ordered_ || order_column_ != filter.sort_column || order_descending_ != filter.descending ||
      (order_used_ages_ && !ages_current())) {
    order_column_ = filter.sort_column;
    order_descending_ = filter.descending;
    order_used_ages_ = order_column_ == PlayerSortColumn::Age;
    if (order_used_ages_) ensure_ages(*lists);
    compute_order(*lists);
  }
  return result_;
}

const SearchResult& PlayerSearchMemo::search(const SharedSearchLists& lists,
                                             const game_identity::GameBuild& build,
                                             std::optional<fields::GameDate> date,
                                             const PlayerSearchFilter& filter) {
  return search(lists, player_search_context(build, date, nullptr), filter);
}

// ---- staff ----

void StaffSearchMemo::clear() { *this = StaffSearchMemo{}; }

std::size_t StaffSearchMemo::memory_bytes() const {
  return lowered_.bytes() + vector_bytes(name_rank_) + vector_bytes(ages_) +
         vector_bytes(match_of_row_) + vector_bytes(result_.matches) +
         vector_bytes(result_.order);
}

std::optional<std::uint16_t> StaffSearchMemo::age_of(RowIndex index, const StaffRow& row) const {
  if (schema_ == nullptr) return std::nullopt;
  if (ages_current() && index < ages_.size()) return stored_age(ages_[index]);
  return staff_row_age(row, *schema_, date_);
}

bool StaffSearchMemo::ages_current() const {
  return aged_ && age_schema_ == schema_ && age_date_ == date_;
}

void StaffSearchMemo::index_lists(const SearchLists& lists) {
  const auto& rows = lists.staff;
  lowered_.build(rows, [](const StaffRow& r) -> std::string_view { return r.name; });
  name_rank_ = dense_ranks(rows.size(), [&](std::size_t i) -> std::string_view {
    return rows[i].name;
  });
  match_of_row_.assign(rows.size(), 0);
  indexed_ = true;
}

void StaffSearchMemo::ensure_ages(const SearchLists& lists) {
  if (ages_current()) return;
  const auto dob = staff_dob_offset(*schema_);
  ages_.resize(lists.staff.size());
  for (std::size_t i = 0; i < lists.staff.size(); ++i) {
    const StaffRow& row = lists.staff[i];
    ages_[i] =
        age_of_row(row.image, row.birth_year, dob, schema_->base_year, date_).value_or(kNoAge);
  }
  aged_ = true;
  age_schema_ = schema_;
  age_date_ = date_;
}

void StaffSearchMemo::compute_order(const SearchLists& lists) {
  static const auto kRoleRanks = role_text_ranks();
  const auto& rows = lists.staff;
  const bool desc = order_descending_;
  const auto top = static_cast<std::uint32_t>(rows.empty() ? 0 : rows.size() - 1);
  std::vector<std::uint64_t> keys(result_.matches.size());
  for (std::size_t m = 0; m < result_.matches.size(); ++m) {
    const RowIndex r = result_.matches[m];
    const StaffRow& row = rows[r];
    std::uint32_t major = 0;
    switch (order_column_) {
      case StaffSortColumn::Uid: major = directed(row.uid, kLast, desc); break;
      case StaffSortColumn::Name: major = directed(name_rank_[r], top, desc); break;
      case StaffSortColumn::Ca: major = directed(row.ca, 255, desc); break;
      case StaffSortColumn::Pa: major = directed(row.pa, 255, desc); break;
      case StaffSortColumn::Age: major = age_major(ages_[r], desc); break;
      case StaffSortColumn::Role:
        major = directed(kRoleRanks[role_shown(row.role_levels, match_state_.role_filter)],
                         static_cast<std::uint32_t>(kRoleCount), desc);
        break;
    }
    // Equal keys keep the list's order: the tie id is the row's own index.
    keys[m] = key(major, r);
  }
  keys_to_order(keys, result_.order, [&](RowIndex row) { return match_of_row_[row]; });
  ordered_ = true;
}

const SearchResult& StaffSearchMemo::search(const SharedSearchLists& lists,
                                            const fields::ReleaseSchema* schema,
                                            std::optional<fields::GameDate> date,
                                            const StaffSearchState& state) {
  if (lists == nullptr || schema == nullptr || lists->staff.size() >= kLast) {
    clear();
    return kEmpty;
  }
  if (!lists_.same(lists)) {
    clear();
    lists_.set(lists);
  }
  if (!indexed_) index_lists(*lists);
  schema_ = schema;
  date_ = date;
  const StaffSearchState key_state = without_sort(state);
  if (!matched_ || match_schema_ != schema || !(match_state_ == key_state) ||
      (match_used_ages_ && !ages_current())) {
    result_.matches.clear();
    match_used_ages_ = false;
    const SearchQuery query = parse_search_query(state.query);
    if (const auto bounds = validate_staff_filter(state)) {
      // Without an age bound the predicate never reads the age.
      match_used_ages_ = bounds->age_min || bounds->age_max;
      if (match_used_ages_) ensure_ages(*lists);
      const std::vector<std::string> words = matching_words(query.words);
      const auto& rows = lists->staff;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto age = match_used_ages_ ? stored_age(ages_[i]) : std::nullopt;
        if (staff_matches(rows[i], lowered_[i], age, *bounds, state.role_filter, query, words)) {
          match_of_row_[i] = static_cast<RowIndex>(result_.matches.size());
          result_.matches.push_back(static_cast<RowIndex>(i));
        }
      }
    }
    matched_ = true;
    match_schema_ = schema;
    match_state_ = key_state;
    ordered_ = false;
  }
  if (!ordered_ || order_column_ != state.sort_column || order_descending_ != state.descending ||
      (order_used_ages_ && !ages_current())) {
    order_column_ = state.sort_column;
    order_descending_ = state.descending;
    order_used_ages_ = order_column_ == StaffSortColumn::Age;
    if (order_used_ages_) ensure_ages(*lists);
    compute_order(*lists);
  }
  return result_;
}

// ---- clubs ----

void ClubSearchMemo::clear() { *this = ClubSearchMemo{}; }

std::size_t ClubSearchMemo::memory_bytes() const {
  return lowered_.bytes() + lowered_full_.bytes() + vector_bytes(name_rank_) +
         vector_bytes(budget_rank_) + vector_bytes(tie_of_row_) + vector_bytes(row_of_tie_) +
         vector_bytes(match_of_row_) + vector_bytes(result_.matches) +
         vector_bytes(result_.order);
}

void ClubSearchMemo::index_lists(const SearchLists& lists) {
  const auto& rows = lists.clubs;
  lowered_.build(rows, [](const ClubRow& r) -> std::string_view { return r.name; });
  lowered_full_.build(rows, [](const ClubRow& r) -> std::string_view { return r.full_name; });
  name_rank_ = dense_ranks(rows.size(), [&](std::size_t i) { return lowered_[i]; });
  // Budgets ranked among the rows that have one; the others get no rank.
  std::vector<std::uint32_t> budgets;
  for (const ClubRow& r : rows) {
    if (r.transfer_budget) budgets.push_back(*r.transfer_budget);
  }
  std::sort(budgets.begin(), budgets.end());
  budgets.erase(std::unique(budgets.begin(), budgets.end()), budgets.end());
  budget_ranks_ = static_cast<std::uint32_t>(budgets.size());
  budget_rank_.resize(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    budget_rank_[i] =
        rows[i].transfer_budget
            ? static_cast<std::uint32_t>(
                  std::lower_bound(budgets.begin(), budgets.end(), *rows[i].transfer_budget) -
                  budgets.begin())
            : kLast;
  }
  // By UID, then address: the address's rank among the clubs fits below the UID.
  std::vector<RowIndex> address_tie, unused;
  tie_ranks(
      rows.size(), [&](std::size_t i) { return rows[i].address; }, address_tie, unused);
  tie_ranks(
      rows.size(),
      [&](std::size_t i) { return static_cast<std::uint64_t>(rows[i].uid) << 32 | address_tie[i]; },
      tie_of_row_, row_of_tie_);
  match_of_row_.assign(rows.size(), 0);
  indexed_ = true;
}

void ClubSearchMemo::compute_order(const SearchLists& lists) {
  const auto& rows = lists.clubs;
  const bool desc = order_descending_;
  const auto top = static_cast<std::uint32_t>(rows.empty() ? 0 : rows.size() - 1);
  std::vector<std::uint64_t> keys(result_.matches.size());
  for (std::size_t m = 0; m < result_.matches.size(); ++m) {
    const RowIndex r = result_.matches[m];
    std::uint32_t major = 0;
    switch (order_column_) {
      case ClubSortColumn::Name: major = directed(name_rank_[r], top, desc); break;
      case ClubSortColumn::Uid: major = directed(rows[r].uid, kLast, desc); break;
      case ClubSortColumn::TransferBudget:
        major = budget_rank_[r] == kLast ? kLast
                                         : directed(budget_rank_[r], budget_ranks_ - 1, desc);
        break;
    }
    keys[m] = key(major, tie_of_row_[r]);
  }
  keys_to_order(keys, result_.order,
                [&](RowIndex tie) { return match_of_row_[row_of_tie_[tie]]; });
  ordered_ = true;
}

const SearchResult& ClubSearchMemo::search(const SharedSearchLists& lists,
                                           const ClubSearchState& state, ClubSortColumn column,
                                           bool descending) {
  if (lists == nullptr || lists->clubs.size() >= kLast) {
    clear();
    return kEmpty;
  }
  if (!lists_.same(lists)) {
    clear();
    lists_.set(lists);
  }
  if (!indexed_) index_lists(*lists);
  if (!matched_ || !(match_state_ == state)) {
    result_.matches.clear();
    const ClubQuery query = parse_club_query(state.query);
    if (!query.error) {
      const std::vector<std::string> words = matching_words(query.words);
      const auto& rows = lists->clubs;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        if (club_matches(rows[i], lowered_[i], lowered_full_[i], query, words,
                         state.women_only)) {
          match_of_row_[i] = static_cast<RowIndex>(result_.matches.size());
          result_.matches.push_back(static_cast<RowIndex>(i));
        }
      }
    }
    matched_ = true;
    match_state_ = state;
    ordered_ = false;
  }
  if (!ordered_ || order_column_ != column || order_descending_ != descending) {
    order_column_ = column;
    order_descending_ = descending;
    compute_order(*lists);
  }
  return result_;
}

}  // namespace velquor::search
