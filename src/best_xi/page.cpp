/*
 * Keeps the page's cached eleven in step with the loaded lists, the build and the user's choices,
 * and produces the texts around it. Each frame passes through begin_best_xi_frame, which discards
 * state tied to older lists, and ends in finish_best_xi_frame, which solves again when the cache
 * no longer fits. The two share BestXiPage, where the controls write their values in between. The
 * club picker works apart from this cycle: it filters, orders and caps the club rows from the
 * filter text alone.
 */
#include "best_xi/page.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "core/text.hpp"
#include "core/unicode.hpp"

namespace velquor::best_xi {

namespace {

bool has_club_relation(const fields::ReleaseSchema& schema) {
  return std::any_of(schema.player_relations.begin(), schema.player_relations.end(),
                     [](const fields::RelationDef& r) { return r.name == "club"; });
}

bool lists_hold_club(const search_lists::SearchLists& lists, std::uint32_t uid) {
  return std::any_of(lists.clubs.begin(), lists.clubs.end(),
                     [uid](const ClubRow& row) { return row.uid == uid; });
}

}  // namespace

// Assigning a fresh page also restores the user's choices to their defaults: managed clubs,
// formation 0, minimum familiarity 15 and an empty club filter.
void reset_best_xi_page(BestXiPage& page) { page = BestXiPage{}; }

bool best_xi_available(const game_identity::GameBuild& build) {
  // Both pointers must be tested before the lines below read through them. finish_best_xi_frame
  // relies on this too, since it dereferences build.recorded->schema once this function has
  // returned true.
  if (build.recorded == nullptr || build.recorded->schema == nullptr) return false;
  if (build.recorded->game == game_identity::GameRelease::Fm27 &&
      (build.store == game_identity::Storefront::GamePass ||
       build.recorded->store == game_identity::Storefront::GamePass)) {
    return false;
  }
  return has_club_relation(*build.recorded->schema);
}

std::optional<std::string_view> begin_best_xi_frame(BestXiPage& page,
                                                    const game_identity::GameBuild& build,
                                                    const SharedSearchLists& lists) {
  // Missing lists are tested first, so their text wins when the build is unsupported as well.
  if (!lists) {
    reset_best_xi_page(page);
    return kNoListsText;
  }
  if (!best_xi_available(build)) {
    reset_best_xi_page(page);
    return kUnavailableText;
  }
  // The cached eleven holds row indices into the old lists, so it must go before anything reads it
  // against the new ones. The formation and the other choices survive.
  if (page.cache_snapshot != lists) {
    page.cached_result.reset();
    page.cached_inputs.reset();
    page.cache_snapshot = lists;
    // Clearing the choice falls back to the managed clubs. A club still present by UID stays
    // chosen.
    if (page.selected_club && !lists_hold_club(*lists, *page.selected_club)) {
      page.selected_club.reset();
    }
  }
  return std::nullopt;
}

BestXiFrame finish_best_xi_frame(BestXiPage& page, const game_identity::GameBuild& build,
                                 const SharedSearchLists& lists) {
  BestXiFrame frame;
  // begin_best_xi_frame has ended the frame in both cases; nothing to solve from.
  if (!lists || !best_xi_available(build)) return frame;
  if (!page.selected_club) {
    if (!lists->managed_clubs) {
      // This return leaves page.cached_result untouched, so it may still hold the eleven of a club
      // chosen earlier. The caller has to look at the flag before drawing the result.
      frame.managed_clubs_missing = true;
      return frame;
    }
    frame.managed_label = lists->managed_clubs->label;
  }
  const BestXiInputs inputs{build.recorded->schema, page.selected_club, page.formation_index,
                            page.prefer_growth, page.min_familiarity};
  // The lists are checked too, in case the caller skipped the frame's first step.
  if (!page.cached_result || page.cached_inputs != inputs || page.cache_snapshot != lists) {
    page.cached_result = solve_best_xi(*inputs.schema, *lists, inputs.club, inputs.formation_index,
                                       inputs.prefer_growth, inputs.min_familiarity);
    // The keys are stored after the solve has returned. If it threw, the old keys would stay and
    // the next frame would try again.
    page.cached_inputs = inputs;
    page.cache_snapshot = lists;
    frame.recomputed = true;
  }
  // The count and the summary are rebuilt on frames that reuse the cache too, because the frame
  // object starts empty.
  frame.filled = filled_slots(*page.cached_result);
  frame.summary = summary_text(page.prefer_growth, frame.filled, page.cached_result->considered);
  return frame;
}

std::string_view mode_name(bool prefer_growth) {
  return prefer_growth ? "Margem de crescimento" : "Força atual";
}

std::string summary_text(bool prefer_growth, std::size_t filled, std::size_t considered) {
  // For example, 10 filled slots out of 34 candidates without growth give "Força atual · 10/11
  // posições preenchidas · 34 jogadores considerados".
  return fmt::format("{} · {}/11 posições preenchidas · {} jogadores considerados",
                     mode_name(prefer_growth), filled, considered);
}

std::string club_combo_text(const BestXiPage& page, const search_lists::SearchLists& lists) {
  if (!page.selected_club) return std::string(kManagedClubsEntry);
  const auto it = lists.club_names.find(*page.selected_club);
  // The frame's first step keeps only clubs of the current rows; the UID is a last resort.
  if (it == lists.club_names.end()) return fmt::format("{}", *page.selected_club);
  return it->second;
}

std::string_view formation_combo_text(const BestXiPage& page) {
  return formation_at(page.formation_index).name;
}

std::string club_picker_query(std::string_view filter) {
  return to_lower_utf8(trim_white_space(filter));
}

bool club_picker_matches(const ClubRow& row, std::string_view query) {
  // The query must already come from club_picker_query, since only the row's name is lowercased
  // here. A filter of nothing but spaces is trimmed to empty and so matches each row.
  if (query.empty()) return true;
  if (to_lower_utf8(row.name).find(query) != std::string::npos) return true;
  // The UID has to match in full: "12" does not find UID 123 unless the club's name contains "12".
  return fmt::format("{}", row.uid) == query;
}

bool club_picker_order(const ClubRow& a, const ClubRow& b) {
  // std::string compares char by char as unsigned bytes, the shorter prefix first.
  if (const auto by_name = a.name.compare(b.name); by_name != 0) return by_name < 0;
  // The UID settles equal names, so clubs sharing a name keep a stable order between frames.
  return a.uid < b.uid;
}

ClubList best_xi_club_list(const search_lists::SearchLists& lists, std::string_view filter) {
  const std::string query = club_picker_query(filter);
  // Pointers avoid copying rows while filtering. They stay valid because lists.clubs is not
  // changed during the call.
  std::vector<const ClubRow*> kept;
  for (const ClubRow& row : lists.clubs) {
    if (club_picker_matches(row, query)) kept.push_back(&row);
  }
  const std::size_t shown = std::min(kept.size(), kClubListLimit);
  // Only the part that will be shown gets sorted. With 400 matches the first 150 in order come to
  // the front and the rest stay unordered; with exactly 150, all are sorted and more stays false.
  std::partial_sort(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(shown), kept.end(),
                    [](const ClubRow* a, const ClubRow* b) { return club_picker_order(*a, *b); });
  ClubList list;
  list.more = kept.size() > kClubListLimit;
  list.entries.reserve(shown);
  for (std::size_t k = 0; k < shown; ++k) {
    list.entries.push_back({fmt::format("{} ({})", kept[k]->name, kept[k]->uid), kept[k]->uid});
  }
  return list;
}

}  // namespace velquor::best_xi
