#pragma once
// The only things the interface and the worker thread exchange: Command values from the
// interface, Reply values back, each owning its payload. Nothing in a message points into the
// sender's state except the search lists and the existing names, which both sides only read.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "bridge/channel.hpp"
#include "club/club_profile.hpp"
#include "club_policy/policy_types.hpp"
#include "core/result.hpp"
#include "fields/game_date.hpp"
#include "person/entity_ref.hpp"
#include "person/existing_names.hpp"
#include "player/player_profile.hpp"
#include "game_identity/builds.hpp"
#include "game_identity/detection.hpp"
#include "search_lists/search_lists.hpp"
#include "staff/staff_profile.hpp"
#include "write_tracker/submitted_write.hpp"

namespace velquor::bridge {

// The element counts of a save's three entity arrays.
struct SaveCounts {
  std::uint64_t humans = 0;
  std::uint64_t staff = 0;
  std::uint64_t clubs = 0;
  friend bool operator==(const SaveCounts&, const SaveCounts&) = default;
};

// The search lists as both threads hold them: built once, then only read.
using search_lists::SharedSearchLists;

// From the interface to the worker, in the order of the variant.
struct Command {
  // Without a process ID: the one running game, if there is exactly one.
  struct Attach {
    std::optional<std::uint32_t> pid;
  };
  struct ListProcesses {};
  struct LoadLists {};
  struct LoadPlayer {
    person::EntityRef entity;
  };
  struct LoadStaff {
    person::EntityRef entity;
  };
  struct LoadClub {
    person::EntityRef entity;
  };
  struct LoadHumanManager {};
  struct LoadNames {};
  struct PolicyPreview {
    std::uint64_t request_id = 0;  // chosen by the interface, echoed in the reply
    club_policy::ClubIdentity club;
  };
  struct Write {
    write_tracker::SubmittedWrite write;
  };
  struct Poll {};
  struct Shutdown {};

  using Value = std::variant<Attach, ListProcesses, LoadLists, LoadPlayer, LoadStaff, LoadClub,
                             LoadHumanManager, LoadNames, PolicyPreview, Write, Poll, Shutdown>;

  template <class V>
    requires(!std::is_same_v<std::remove_cvref_t<V>, Command> &&
             std::is_constructible_v<Value, V &&>)
  Command(V&& v) : value(std::forward<V>(v)) {}  // NOLINT: a command is any of its variants

  Value value;
};

// From the worker to the interface, in the order of the variant.
struct Reply {
  struct SaveReady {
    game_identity::GameBuild build;  // the session's, after any re-resolution
    SaveCounts counts;
    std::uint32_t pid = 0;
    std::optional<fields::GameDate> date;
  };
  struct MapValidationFailed {
    std::string text;
    std::uint32_t pid = 0;
  };
  struct Attached {
    game_identity::GameBuild build;
    std::uint32_t pid = 0;
    std::optional<fields::GameDate> date;
  };
  struct SaveWaitNotice {
    std::string text;
    std::uint32_t pid = 0;
  };
  struct MultipleGames {
    std::vector<game_identity::AttachCandidate> candidates;
  };
  struct ProcessList {
    std::optional<std::vector<game_identity::AttachCandidate>>
        candidates;  // none: the listing failed
  };
  struct SaveUnloaded {
    std::uint32_t pid = 0;
  };
  struct SaveChanged {
    SaveCounts counts;
    std::optional<fields::GameDate> date;
  };
  struct GameClosed {};
  struct LoadProgress {
    std::uint64_t done = 0;
    std::uint64_t total = 0;
  };
  struct ListsFailed {
    std::string text;
  };
  struct ListsLoaded {
    SharedSearchLists lists;
  };
  struct NamesLoaded {
    Result<person::ExistingNames> names;
  };
  struct PlayerLoaded {
    player::PlayerProfile profile;
  };
  struct StaffLoaded {
    staff::StaffProfile profile;
  };
  struct ClubLoaded {
    club::ClubProfile profile;
  };
  struct HumanManagerLoaded {
    staff::StaffProfile profile;
  };
  struct PolicyPreview {
    std::uint64_t request_id = 0;
    Result<club_policy::PolicyPreview> preview;
  };
  // A write carried out and confirmed; a plain write has no note.
  struct PolicyWriteResult {
    write_tracker::WriteId write_id = 0;
    std::optional<std::string> note;
  };
  // A write refused or not confirmed; `written` when memory may have been changed.
  struct WriteResult {
    write_tracker::WriteId write_id = 0;
    std::string message;
    bool written = false;
  };
  struct GameDate {
    std::optional<fields::GameDate> date;
  };
  struct Disconnected {};
  struct Error {
    std::string text;
  };

  using Value =
      std::variant<SaveReady, MapValidationFailed, Attached, SaveWaitNotice, MultipleGames,
                   ProcessList, SaveUnloaded, SaveChanged, GameClosed, LoadProgress, ListsFailed,
                   ListsLoaded, NamesLoaded, PlayerLoaded, StaffLoaded, ClubLoaded,
                   HumanManagerLoaded, PolicyPreview, PolicyWriteResult, WriteResult, GameDate,
                   Disconnected, Error>;

  template <class V>
    requires(!std::is_same_v<std::remove_cvref_t<V>, Reply> && std::is_constructible_v<Value, V &&>)
  Reply(V&& v) : value(std::forward<V>(v)) {}  // NOLINT: a reply is any of its variants

  Value value;
};

using CommandSender = Sender<Command>;
using CommandReceiver = Receiver<Command>;
using ReplySender = Sender<Reply>;
using ReplyReceiver = Receiver<Reply>;

}  // namespace velquor::bridge
