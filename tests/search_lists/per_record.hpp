#pragma once
// The list build written the plain way, one element after the other through the loaders' own
// single readers, kept only to check that the batched build gives the very same lists.

#include <cstdint>
#include <iosfwd>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "game_identity/attached_game.hpp"
#include "search_lists/search_lists.hpp"

namespace velquor::search_lists::testing {

using ProgressCalls = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

struct PerRecordLists {
  SearchLists lists;
  ProgressCalls progress;
};

Result<PerRecordLists> build_per_record(const game_identity::AttachedGame& game,
                                        const SaveArrays& arrays);

// A progress sink that records its calls.
ProgressSink record_progress(ProgressCalls& calls);

// The lists' differences in words, row by row (empty when equal), for test messages.
std::string describe_differences(const SearchLists& expected, const SearchLists& actual);

}  // namespace velquor::search_lists::testing
