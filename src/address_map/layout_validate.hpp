#pragma once
// Full validation of the attached game's map once a save is loaded: the six sampled checks on the
// installed map; for an unpinned game a fallback over the release's other recorded builds; the
// map status, the chosen build and the last checks recorded in the attached game.

#include <optional>
#include <string>

#include "core/clock.hpp"
#include "core/result.hpp"
#include "game_identity/attached_game.hpp"
#include "address_map/layout_checks.hpp"

namespace velquor::address_map {

// Pause between the two quick checks of a fallback candidate: counts that move in that time
// belong to a save still loading or unloading.
inline constexpr std::chrono::milliseconds kFallbackSettle{200};

// A pinned game: no text, or "Layout validation warning: ..." when a check failed; its status and
// chosen build stay. Otherwise no text when the installed map or a fallback build passes every
// check (that map stays installed, status Validated, chosen its name), or the failure text
// listing every attempt (status Failed, chosen absent).
Result<std::optional<std::string>> validate_layout(
    game_identity::AttachedGame& game, const SleepFn& sleep = system_sleep(),
    const LayoutRecordReaders& readers = editor_record_readers());

}  // namespace velquor::address_map
