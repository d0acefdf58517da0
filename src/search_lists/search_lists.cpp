#include "search_lists/search_lists.hpp"

namespace velquor::search_lists {

Result<SharedSearchLists> build_search_lists(const process::AttachedGame&, const SaveArrays&,
                                             const ProgressSink&) {
  return fail("search lists are not available yet");
}

std::optional<ManagedClubs> build_managed_clubs(const process::AttachedGame&,
                                                std::span<const ClubRow>) {
  return std::nullopt;
}

}  // namespace velquor::search_lists
