#pragma once
// The worker's replies turned into App state: the connection and the attached build, the ends of
// edit sessions, the search lists and record caches, the profiles shown, the processes set aside
// after a failed map validation, the status line and the notice.

#include <set>
#include <vector>

#include "bridge/messages.hpp"
#include "shell/app.hpp"

namespace velquor::shell {

void handle_reply(App& app, bridge::Reply reply);

// The candidates whose process is not set aside, in their order.
std::vector<game_identity::AttachCandidate> drop_skipped_pids(
    const std::vector<game_identity::AttachCandidate>& candidates, const std::set<std::uint32_t>& skipped);

}  // namespace velquor::shell
