// The worker's handling of each command on the in-memory fake: what it answers without a game,
// attaching, the save gate poll by poll (re-resolution, two equal polls, validation, the automatic
// loads, a changed, replaced or unloaded save, a lost game, the wait notice), the policy session
// counter, the list build and the profile loads.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "bridge/worker_fixture.hpp"
#include "bridge/worker_save.hpp"
#include "bridge/write_gate.hpp"
#include "club_policy/policy_preview.hpp"
#include "fixture/fake_process.hpp"
#include "game_identity/builds.hpp"
#include "process/readers.hpp"
#include "staff/staff_loader.hpp"
#include "address_map/layout_validate.hpp"

namespace velquor::bridge {
namespace {

using namespace std::chrono_literals;
using game_identity::GameRelease;
using testing::as;
using testing::GameFiles;
using testing::names_of;
using testing::WorkerHarness;
using Names = std::vector<std::string>;

// The fake games run under this process id. Tests with a second game give it kPid + 1, and kPid +
// 99 stands for a process that does not exist.
constexpr std::uint32_t kPid = 5150;

// The lookup answers with a pointer that is null for an unknown name, and it is dereferenced here
// unchecked, so the name must stay in the table of recorded builds. The reference leads to the
// recorded entry itself, which lets tests compare `build.recorded` with `&fm27_steam()` by
// address.
const game_identity::RecordedBuild& fm27_steam() {
  return *game_identity::recorded_build_named("FM27_STEAM");
}

const game_identity::RecordedBuild& fm27_gamepass() {
  return *game_identity::recorded_build_named("FM27_GAMEPASS");
}

// A Steam install whose module file is the Game Pass build's (so it pins), and one whose module
// file no build records (so it starts from the Steam build's map).
const GameFiles kPinned{testing::steam_folder(GameRelease::Fm27), "FM27_GAMEPASS"};
const GameFiles kUnpinned{testing::steam_folder(GameRelease::Fm27), nullptr};

// The saves, each laid out at its build's recorded map; shared by the tests (each harness loads
// its own fake process from them).
const testing::WorkerSave& pinned_save() {
  // Built on the first call and then kept until the program ends, so the save is laid out once
  // however many tests use it. It is const: a test that needs a different state changes the memory
  // of its own fake process. The default counts plus the own manager give 1'000 humans, 1'001
  // staff and 100 clubs.
  static const testing::WorkerSave save(fm27_gamepass());
  return save;
}
const testing::WorkerSave& unpinned_save() {
  static const testing::WorkerSave save(fm27_steam());
  return save;
}

// Lists that the stub builder hands out, so the tests of the gate need not read every record.
SharedSearchLists stub_lists() { return std::make_shared<const search_lists::SearchLists>(); }

// Serves as the harness's tweak directly, or is called first inside a larger tweak. Either way it
// runs before the core is built, because the environment is moved into the core at construction
// and cannot be changed through `env` later.
void use_stub_lists(WorkerEnv& env) {
  // The progress sink is ignored, so tests with this builder see ListsLoaded with no LoadProgress
  // before it. The lists are empty; a test that looks at their contents has to use the real
  // builder.
  env.build_lists = [](const game_identity::AttachedGame&, const SaveProbe&,
                       const search_lists::ProgressSink&,
                       std::stop_token) -> Result<SharedSearchLists> {
    return stub_lists();
  };
}

// Builds a write without a policy guard; a test that needs one sets `policy_guard` on the returned
// command before running it. `expected` holds the bytes the game must still have at `address` for
// the write to go through. The default identifier is for tests that do not check which write was
// answered.
Command write_command(Bytes expected, Bytes data, std::uint64_t address,
                      write_tracker::WriteId id = 9) {
  return Command::Write{write_tracker::SubmittedWrite{std::move(expected), std::move(data),
                                                      std::nullopt, id, address}};
}

// --- Without a game ---------------------------------------------------------------------------

TEST(WorkerWithoutGame, AnswersEachCommandAsNoGameIsAttached) {
  WorkerHarness h;
  ASSERT_TRUE(h.started());
  // Loads of records and of the own manager are ignored without a reply.
  EXPECT_TRUE(h.run(Command::LoadPlayer{{0x200000000, 3}}).empty());
  // An empty vector means that no reply was sent at all, not even an Error. That differs from
  // lists, names, previews and writes below, which are each answered with a failure that says why.
  EXPECT_TRUE(h.run(Command::LoadStaff{{0x200000000, 3}}).empty());
  EXPECT_TRUE(h.run(Command::LoadClub{{0x200000000, 3}}).empty());
  EXPECT_TRUE(h.run(Command::LoadHumanManager{}).empty());

  auto r = h.run(Command::LoadLists{});
  ASSERT_EQ(names_of(r), Names{"ListsFailed"});
  EXPECT_EQ(as<Reply::ListsFailed>(r[0]).text, "nenhum jogo está ligado");

  r = h.run(Command::LoadNames{});
  ASSERT_EQ(names_of(r), Names{"NamesLoaded"});
  EXPECT_EQ(as<Reply::NamesLoaded>(r[0]).names, fail("Nenhum save carregado"));

  r = h.run(Command::PolicyPreview{77, {0x200000000, 1, 900}});
  ASSERT_EQ(names_of(r), Names{"PolicyPreview"});
  // The request identifier comes back even on a failure, so the sender can match the answer to its
  // question. The write below returns its identifier, 12, for the same purpose.
  EXPECT_EQ(as<Reply::PolicyPreview>(r[0]).request_id, 77u);
  EXPECT_EQ(as<Reply::PolicyPreview>(r[0]).preview, fail("Nenhum processo ligado"));

  r = h.run(write_command({1}, {2}, 0x200000000, 12));
  ASSERT_EQ(names_of(r), Names{"WriteResult"});
  EXPECT_EQ(as<Reply::WriteResult>(r[0]).write_id, 12u);
  EXPECT_EQ(as<Reply::WriteResult>(r[0]).message, kWriteNoSession);
  EXPECT_FALSE(as<Reply::WriteResult>(r[0]).written);

  // A poll without a session is answered Disconnected, and it does not look for a game to attach
  // to by itself.
  EXPECT_EQ(names_of(h.run(Command::Poll{})), Names{"Disconnected"});
  EXPECT_FALSE(h.core().session());
}

TEST(WorkerWithoutGame, AttachWithoutAProcessIdNeedsExactlyOneGame) {
  WorkerHarness h;
  // Without a process id the worker has to find the game itself. No game gives an Error and two
  // give the list of candidates; in neither case is a session opened.
  auto r = h.run(Command::Attach{});
  ASSERT_EQ(names_of(r), Names{"Error"});
  EXPECT_EQ(as<Reply::Error>(r[0]).text, "O fm.exe não está aberto");

  // Both processes hold the same save and share one module file path, so the second call writes
  // the same bytes over the first. Only the process id tells the two games apart.
  h.add_game(pinned_save().save(), kPid, kPinned);
  h.add_game(pinned_save().save(), kPid + 1, kPinned);
  r = h.run(Command::Attach{});
  ASSERT_EQ(names_of(r), Names{"MultipleGames"});
  const auto& games = as<Reply::MultipleGames>(r[0]).candidates;
  ASSERT_EQ(games.size(), 2u);
  EXPECT_EQ(games[0].pid, kPid);
  EXPECT_EQ(games[1].pid, kPid + 1);
  // The install folder alone decides this build. The module file is steered to FM27_GAMEPASS, but
  // that fingerprint shows only once a game is attached, where the pinned build takes the place of
  // the detected one.
  EXPECT_EQ(games[0].build.recorded, &fm27_steam());  // as detected, before pinning
  EXPECT_FALSE(h.core().session());

  // Both games are still there, but the process list itself now fails. The answer has to be that
  // failure and not the "not open" text of an empty list.
  h.api.process_snapshot_error = fixture::access_denied();
  r = h.run(Command::Attach{});
  ASSERT_EQ(names_of(r), Names{"Error"});
  EXPECT_TRUE(as<Reply::Error>(r[0]).text.starts_with("CreateToolhelp32Snapshot: "));
}

TEST(WorkerWithoutGame, ListingProcessesAnswersTheListOrNoListAndTheError) {
  WorkerHarness h;
  h.add_game(pinned_save().save(), kPid, kPinned);
  auto r = h.run(Command::ListProcesses{});
  ASSERT_EQ(names_of(r), Names{"ProcessList"});
  ASSERT_TRUE(as<Reply::ProcessList>(r[0]).candidates);
  ASSERT_EQ(as<Reply::ProcessList>(r[0]).candidates->size(), 1u);
  EXPECT_EQ(as<Reply::ProcessList>(r[0]).candidates->front().pid, kPid);

  h.api.process_snapshot_error = fixture::access_denied();
  r = h.run(Command::ListProcesses{});
  // A failed listing sends two replies in this order: a ProcessList whose candidates are absent,
  // then the Error with the reason. Absent candidates are not the same as an empty list, which
  // would mean that the listing worked and found no game.
  ASSERT_EQ(names_of(r), (Names{"ProcessList", "Error"}));
  EXPECT_FALSE(as<Reply::ProcessList>(r[0]).candidates);
  EXPECT_TRUE(as<Reply::Error>(r[1]).text.starts_with("CreateToolhelp32Snapshot: "));
  EXPECT_FALSE(h.core().session());
}

// --- The save gate ----------------------------------------------------------------------------

TEST(WorkerSaveGate, APinnedGameValidatesOnTheFirstPollAndLoadsOnItsOwn) {
  WorkerHarness h(use_stub_lists);
  h.add_game(pinned_save().save(), kPid, kPinned);
  auto r = h.run(Command::Attach{kPid});
  ASSERT_EQ(names_of(r), Names{"Attached"});
  // `as` returns a copy, and binding it to a const reference keeps that copy alive to the end of
  // the test. This is why `attached.date` can still be compared after `r` is overwritten by the
  // later polls.
  const auto& attached = as<Reply::Attached>(r[0]);
  EXPECT_EQ(attached.pid, kPid);
  // The whole build is now the Game Pass one although the game lies in a Steam folder: a
  // fingerprint that matches a recorded build outweighs what the folder suggests.
  EXPECT_EQ(attached.build, game_identity::game_build_of(fm27_gamepass()));
  EXPECT_EQ(attached.date, (fields::GameDate{200, fm27_gamepass().schema->base_year}));
  ASSERT_TRUE(h.core().session());
  EXPECT_TRUE(h.core().session()->pinned);
  // Attaching already reads the counts and keeps them as the candidate. They are the first of the
  // two equal readings the gate asks for, so the very next poll can be the second and accept the
  // save. The staff count is 1'001 because the own manager is added to the 1'000 staff of the good
  // save.
  EXPECT_EQ(h.core().candidate(), (SaveCounts{1'000, 1'001, 100}));

  r = h.run(Command::Poll{});
  ASSERT_EQ(names_of(r), (Names{"SaveReady", "HumanManagerLoaded", "ListsLoaded"}));
  const auto& ready = as<Reply::SaveReady>(r[0]);
  EXPECT_EQ(ready.pid, kPid);
  EXPECT_EQ(ready.counts, (SaveCounts{1'000, 1'001, 100}));
  EXPECT_EQ(ready.date, attached.date);
  EXPECT_TRUE(h.core().save());

  // From now on each poll only tells the date.
  r = h.run(Command::Poll{});
  ASSERT_EQ(names_of(r), Names{"GameDate"});
  EXPECT_EQ(as<Reply::GameDate>(r[0]).date, attached.date);
}

// The game attached and past the poll that accepted its save (the automatic loads included).
void accept_save(WorkerHarness& h, const testing::WorkerSave& s, const GameFiles& files) {
  // The save must lie where the attach already looks for it, as with `pinned_save()` and
  // `kPinned`; otherwise the first poll would only set a candidate and the check for SaveReady
  // would fail. A failed ASSERT returns from this helper only, so the calling test still runs on.
  h.add_game(s.save(), kPid, files);
  ASSERT_EQ(names_of(h.run(Command::Attach{kPid})), Names{"Attached"});
  // `run` drains the replies, so those of the automatic loads end here and the next command of the
  // test starts with none left over.
  const auto r = h.run(Command::Poll{});
  ASSERT_FALSE(r.empty());
  ASSERT_EQ(testing::reply_name(r[0]), "SaveReady")
      << fmt::format("{}", fmt::join(names_of(r), ", "));
}

// The recorded maps hold offsets from the module's base. Adding the base at which the save places
// the module gives the address to use in the fake process.
std::uint64_t module_word(const testing::WorkerSave& s, std::uint64_t rva) {
  return s.save().module_base() + rva;
}

// The array's end word set so that it holds `count` elements.
void set_count(fixture::FakeProcess& p, const testing::WorkerSave& s, std::uint64_t data_rva,
               std::uint64_t end_rva, std::uint64_t count) {
  const std::uint64_t begin =
      p.peek(module_word(s, data_rva), 8)[0] == 0
          ? 0
          : load_le<std::uint64_t>(p.peek(module_word(s, data_rva), 8), 0).value();
  // Elements are 8-byte pointers and the end word points just past the last one, so 1'050 elements
  // put the end 8'400 bytes after `begin`. Only the end word is written: the elements and the data
  // word stay as they are.
  p.put_u64(module_word(s, end_rva), begin + 8 * count);
}

// No save: the humans array's words cleared.
void unload(fixture::FakeProcess& p, const testing::WorkerSave& s) {
  // Only the two words in the module are cleared. The array, its records and the staff and club
  // arrays stay in memory, which is why `reload` can bring the save back by restoring the same two
  // words.
  const auto& map = s.save().addresses();
  p.put_u64(module_word(s, map.rva_humans_data), 0);
  p.put_u64(module_word(s, map.rva_humans_end), 0);
}

// Undoes `unload`, and also any `set_count` on the humans. After it the gate again needs two equal
// polls, since the polls in between found no save to count.
void reload(fixture::FakeProcess& p, const testing::WorkerSave& s) {
  const auto& map = s.save().addresses();
  p.put_u64(module_word(s, map.rva_humans_data), s.save().humans().begin);
  p.put_u64(module_word(s, map.rva_humans_end), s.save().humans().end);
}

TEST(WorkerSaveGate, TheOwnManagerAndTheListsFollowTheSaveReady) {
  WorkerHarness h;
  h.add_game(pinned_save().save(), kPid, kPinned);
  h.run(Command::Attach{kPid});
  const auto r = h.run(Command::Poll{});
  // The real builder runs here, yet no LoadProgress is expected: the save has 1'000 + 1'001 + 100
  // = 2'101 records, while the end-to-end test, with 5'101 records, gets its single report at
  // 5'000.
  ASSERT_EQ(names_of(r), (Names{"SaveReady", "HumanManagerLoaded", "ListsLoaded"}));
  const auto& manager = as<Reply::HumanManagerLoaded>(r[1]).profile;
  EXPECT_EQ(manager.address, pinned_save().manager);
  EXPECT_EQ(manager.name, "Dono do Save");
  const SharedSearchLists& lists = as<Reply::ListsLoaded>(r[2]).lists;
  ASSERT_TRUE(lists);
  EXPECT_EQ(lists->players.size(), 1'000u);
  EXPECT_EQ(lists->staff.size(), 1'001u);
  EXPECT_EQ(lists->clubs.size(), 100u);
}

TEST(WorkerSaveGate, AnUnpinnedGameValidatesAtOnceWhenItsMapStaysAndNotesTheGate) {
  WorkerHarness h(use_stub_lists);
  h.add_game(unpinned_save().save(), kPid, kUnpinned);
  auto r = h.run(Command::Attach{kPid});
  ASSERT_EQ(names_of(r), Names{"Attached"});
  EXPECT_FALSE(h.core().session()->pinned);
  // A session that is not pinned starts timing its wait for a save as soon as it is attached.
  // Accepting the save stops the timing, which the second check of `waiting_since_set` below
  // confirms.
  EXPECT_TRUE(h.core().waiting_since_set());
  r = h.run(Command::Poll{});
  ASSERT_EQ(names_of(r), (Names{"SaveReady", "HumanManagerLoaded", "ListsLoaded"}));
  const auto& ready = as<Reply::SaveReady>(r[0]);
  EXPECT_EQ(ready.build.recorded, &fm27_steam());
  EXPECT_EQ(ready.build.addresses, fm27_steam().addresses);
  // An accepted save turns the status of the map to validated. A pinned session keeps the status
  // pinned instead, even after its save is unloaded.
  EXPECT_EQ(h.core().session()->status, game_identity::MapStatus::validated());
  EXPECT_FALSE(h.core().waiting_since_set());
  EXPECT_NE(fixture::read_text_file(h.log_file()).find("save gate ran"), std::string::npos);
}

TEST(WorkerSaveGate, APollThatInstallsAnotherMapOnlyMakesItsCountsTheCandidate) {
  WorkerHarness h(use_stub_lists);
  // A Game Pass install: attaching starts from the first Game Pass map, where this Steam save
  // does not lie; the re-resolution finds the Steam map.
  h.add_game(unpinned_save().save(), kPid, GameFiles{"XboxGames/Football Manager 2027/Content"});
  h.run(Command::Attach{kPid});
  EXPECT_EQ(h.core().session()->build.recorded,
            game_identity::recorded_build_named("FM27_GAMEPASS_27_1"));
  // The Game Pass map shows no save here, so there are no counts to keep. An absent candidate can
  // equal no later reading, and so the next poll cannot accept anything.
  EXPECT_EQ(h.core().candidate(), std::nullopt);

  auto r = h.run(Command::Poll{});
  // This poll moves the session to the Steam map and takes the counts read there as the first
  // reading. Validation waits for the next poll, so a map is not trusted on the strength of the
  // one poll that found it.
  ASSERT_EQ(names_of(r), Names{"GameDate"});
  EXPECT_EQ(h.core().session()->build.recorded, &fm27_steam());
  EXPECT_EQ(h.core().candidate(), (SaveCounts{1'000, 1'001, 100}));

  r = h.run(Command::Poll{});
  ASSERT_EQ(names_of(r), (Names{"SaveReady", "HumanManagerLoaded", "ListsLoaded"}));
  EXPECT_EQ(as<Reply::SaveReady>(r[0]).build.recorded, &fm27_steam());
  // The storefront still follows the install folder while the recorded build follows the map that
  // fits. The two can differ, so one must not be derived from the other.
  EXPECT_EQ(as<Reply::SaveReady>(r[0]).build.store, game_identity::Storefront::GamePass);
}

TEST(WorkerSaveGate, CountsThatMoveOnEveryPollKeepTheGateWaiting) {
  WorkerHarness h(use_stub_lists);
  const testing::WorkerSave& s = unpinned_save();
  h.add_game(s.save(), kPid, kUnpinned);
  h.run(Command::Attach{kPid});
  fixture::FakeProcess& p = h.api.process(kPid);
  const auto& map = s.save().addresses();
  // Attaching read 1'000 humans, and the polls then read 1'001, 1'002 and 1'003. Each reading
  // differs from the one before it, so it becomes the new candidate and nothing is accepted. The
  // poll after the loop reads 1'003 again and finds its match.
  for (std::uint64_t extra = 1; extra <= 3; ++extra) {
    set_count(p, s, map.rva_humans_data, map.rva_humans_end, 1'000 + extra);
    const auto r = h.run(Command::Poll{});
    ASSERT_EQ(names_of(r), Names{"GameDate"});
    EXPECT_TRUE(as<Reply::GameDate>(r[0]).date);
    EXPECT_EQ(h.core().candidate(), (SaveCounts{1'000 + extra, 1'001, 100}));
  }
  // Two equal polls in a row: accepted.
  EXPECT_EQ(testing::reply_name(h.run(Command::Poll{}).at(0)), "SaveReady");
}

TEST(WorkerSaveGate, TheWaitNoticeComesOncePerWaitAfterTwentySeconds) {
  WorkerHarness h([](WorkerEnv& env) {
    use_stub_lists(env);
    // The scan has to fail, or it could find the arrays and end the wait. Its error text comes
    // back in brackets inside the notice that is checked below.
    env.scan = [](game_identity::AttachedGame&) -> Result<address_map::LayoutScanResult> {
      return fail("no humans array found");
    };
  });
  const testing::WorkerSave& s = unpinned_save();
  fixture::FakeProcess& p = h.add_game(s.save(), kPid, kUnpinned);
  unload(p, s);
  h.run(Command::Attach{kPid});
  // The notice is due at 20 s exactly: 19'999 ms after the attach gives the date alone, and one
  // more millisecond brings the notice. The clock moves only by hand, so the limit can be tested
  // without waiting.
  h.clock.advance(19'999ms);
  EXPECT_EQ(names_of(h.run(Command::Poll{})), Names{"GameDate"});
  h.clock.advance(1ms);
  auto r = h.run(Command::Poll{});
  ASSERT_EQ(names_of(r), (Names{"GameDate", "SaveWaitNotice"}));
  const auto& notice = as<Reply::SaveWaitNotice>(r[1]);
  EXPECT_EQ(notice.pid, kPid);
  ASSERT_TRUE(h.core().session()->module_fingerprint);
  EXPECT_EQ(notice.text,
            fmt::format("No save found after 20 s at any known FM27 address set (FM27_STEAM, "
                        "FM27_GAMEPASS_27_1, FM27_GAMEPASS). Scanning the module did not find "
                        "them either (no humans array found). If a save is already loaded in FM, "
                        "this FM27 Steam build (module hash 0x{:016X}) keeps its data at addresses "
                        "this editor version cannot find; please report it with "
                        "game-detection.log.",
                        *h.core().session()->module_fingerprint));
  EXPECT_NE(fixture::read_text_file(h.log_file()).find("save wait: No save found after 20 s"),
            std::string::npos);
  // Another minute passes and the notice is not repeated, since this wait has already sent its
  // own.
  h.clock.advance(60s);
  EXPECT_EQ(names_of(h.run(Command::Poll{})), Names{"GameDate"});

  // A save comes and goes: the wait starts again, and so does its notice.
  reload(p, s);
  EXPECT_EQ(names_of(h.run(Command::Poll{})), Names{"GameDate"});
  EXPECT_EQ(testing::reply_name(h.run(Command::Poll{}).at(0)), "SaveReady");
  unload(p, s);
  // The poll that sees the save go starts a new wait, timed from that moment and not from the
  // attach. The notice therefore stays away at 19 s and comes at 20 s, although far more time has
  // passed since the game was attached.
  EXPECT_EQ(names_of(h.run(Command::Poll{})), Names{"SaveUnloaded"});
  EXPECT_EQ(h.core().session()->status, game_identity::MapStatus::awaiting_save());
  // The map chosen for the old save is dropped with it, so the next save is looked for afresh. It
  // need not lie at the same addresses.
  EXPECT_EQ(h.core().session()->chosen, std::nullopt);
  h.clock.advance(19s);
  EXPECT_EQ(names_of(h.run(Command::Poll{})), Names{"GameDate"});
  h.clock.advance(1s);
  EXPECT_EQ(names_of(h.run(Command::Poll{})), (Names{"GameDate", "SaveWaitNotice"}));
}

TEST(WorkerSaveGate, APinnedGameNeverSendsTheWaitNotice) {
  WorkerHarness h(use_stub_lists);
  const testing::WorkerSave& s = pinned_save();
  fixture::FakeProcess& p = h.add_game(s.save(), kPid, kPinned);
  unload(p, s);
  h.run(Command::Attach{kPid});
  EXPECT_FALSE(h.core().waiting_since_set());
  // Ninety seconds pass in all, well over the 20 s limit. A pinned game's addresses are known from
  // its fingerprint, so a missing save only means that none is loaded, and there is nothing to
  // report.
  for (int i = 0; i < 3; ++i) {
    h.clock.advance(30s);
    EXPECT_EQ(names_of(h.run(Command::Poll{})), Names{"GameDate"});
  }
  reload(p, s);
  // This poll only takes the counts of the reloaded save as the candidate; the attach had found
  // none. The next poll is the one that accepts.
  h.run(Command::Poll{});
  EXPECT_EQ(testing::reply_name(h.run(Command::Poll{}).at(0)), "SaveReady");
  unload(p, s);
  EXPECT_EQ(names_of(h.run(Command::Poll{})), Names{"SaveUnloaded"});
  EXPECT_EQ(h.core().session()->status, game_identity::MapStatus::pinned());
  h.clock.advance(60s);
  EXPECT_EQ(names_of(h.run(Command::Poll{})), Names{"GameDate"});
}

TEST(WorkerSaveGate, AGameThatStopsAnsweringIsDisconnectedOrClosedThenGone) {
  {
    SCOPED_TRACE("before a save was accepted");
    WorkerHarness h(use_stub_lists);
    fixture::FakeProcess& p = h.add_game(pinned_save().save(), kPid, kPinned);
    unload(p, pinned_save());
    h.run(Command::Attach{kPid});
    const std::uint64_t session = h.core().policy_session();
    h.api.exit_process(kPid);
    // The reply depends on whether a save was held: Disconnected when there was none, GameClosed
    // when there was one, as in the second block. After either, the session is gone and later
    // polls answer Disconnected.
    EXPECT_EQ(names_of(h.run(Command::Poll{})), Names{"Disconnected"});
    EXPECT_FALSE(h.core().session());
    // Losing the game takes a new policy session value, so whatever was prepared under the old
    // value can be told apart from what follows.
    EXPECT_EQ(h.core().policy_session(), session + 1);
    EXPECT_EQ(h.api.open_handles(), 0u);
    EXPECT_EQ(names_of(h.run(Command::Poll{})), Names{"Disconnected"});
  }
  {
    SCOPED_TRACE("with a save accepted");
    WorkerHarness h(use_stub_lists);
    accept_save(h, pinned_save(), kPinned);
    h.api.exit_process(kPid);
    EXPECT_EQ(names_of(h.run(Command::Poll{})), Names{"GameClosed"});
    EXPECT_FALSE(h.core().session());
    EXPECT_FALSE(h.core().save());
    EXPECT_EQ(h.core().candidate(), std::nullopt);
    EXPECT_EQ(names_of(h.run(Command::Poll{})), Names{"Disconnected"});
    EXPECT_EQ(as<Reply::WriteResult>(h.run(write_command({1}, {2}, 0x200000000)).at(0)).message,
              kWriteNoSession);
    EXPECT_TRUE(h.run(Command::LoadPlayer{{pinned_save().good.players[0], 0}}).empty());
  }
}

TEST(WorkerSaveGate, AGrownArrayOfTheSameSaveIsAChangeNotAnUnload) {
  WorkerHarness h(use_stub_lists);
  const testing::WorkerSave& s = pinned_save();
  accept_save(h, s, kPinned);
  const std::uint64_t session = h.core().policy_session();
  const auto& map = s.save().addresses();
  // The staff grow from 1'001 to 1'050 while the first clubs stay the same, so the gate sees the
  // same save with other counts. It keeps the save, stores the new counts and leaves the policy
  // session alone. The poll after that compares with the stored counts and has only the date to
  // tell.
  set_count(h.api.process(kPid), s, map.rva_staff_data, map.rva_staff_end, 1'050);
  auto r = h.run(Command::Poll{});
  ASSERT_EQ(names_of(r), Names{"SaveChanged"});
  EXPECT_EQ(as<Reply::SaveChanged>(r[0]).counts, (SaveCounts{1'000, 1'050, 100}));
  EXPECT_TRUE(as<Reply::SaveChanged>(r[0]).date);
  EXPECT_EQ(h.core().save()->counts(), (SaveCounts{1'000, 1'050, 100}));
  EXPECT_EQ(h.core().policy_session(), session);
  EXPECT_EQ(names_of(h.run(Command::Poll{})), Names{"GameDate"});
}

TEST(WorkerSaveGate, AReplacedSaveIsUnloadedAndTheNewOneAcceptedAfterEqualPolls) {
  WorkerHarness h(use_stub_lists);
  const testing::WorkerSave& s = pinned_save();
  accept_save(h, s, kPinned);
  const std::uint64_t session = h.core().policy_session();
  // Other clubs first: another save.
  fixture::FakeProcess& p = h.api.process(kPid);
  // Swapping the first two clubs leaves all counts equal. The gate must therefore recognise the
  // save by which clubs come first, since counts alone would miss the replacement.
  p.put_u64(s.save().clubs().begin, s.good.clubs[1]);
  p.put_u64(s.save().clubs().begin + 8, s.good.clubs[0]);
  auto r = h.run(Command::Poll{});
  ASSERT_EQ(names_of(r), Names{"SaveUnloaded"});
  EXPECT_EQ(as<Reply::SaveUnloaded>(r[0]).pid, kPid);
  EXPECT_FALSE(h.core().save());
  EXPECT_EQ(h.core().policy_session(), session + 1);
  // The unloading poll's counts are the first of the two.
  EXPECT_EQ(h.core().candidate(), (SaveCounts{1'000, 1'001, 100}));
  r = h.run(Command::Poll{});
  ASSERT_EQ(names_of(r), (Names{"SaveReady", "HumanManagerLoaded", "ListsLoaded"}));
}

TEST(WorkerSaveGate, AFailedAttachLeavesTheSessionAndItsSave) {
  WorkerHarness h(use_stub_lists);
  accept_save(h, pinned_save(), kPinned);
  const std::uint64_t session = h.core().policy_session();
  // No process has this id, so the attach fails before the current session is touched. The
  // session, its save and the policy session value all have to survive, and the next poll goes on
  // as if nothing had been asked.
  const auto r = h.run(Command::Attach{kPid + 99});
  ASSERT_EQ(names_of(r), Names{"Error"});
  ASSERT_TRUE(h.core().session());
  EXPECT_EQ(h.core().session()->pid, kPid);
  EXPECT_TRUE(h.core().save());
  EXPECT_EQ(h.core().policy_session(), session);
  EXPECT_EQ(names_of(h.run(Command::Poll{})), Names{"GameDate"});
}

TEST(WorkerSaveGate, ANewAttachReplacesTheSessionAndClosesTheOldHandle) {
  WorkerHarness h(use_stub_lists);
  accept_save(h, pinned_save(), kPinned);
  h.add_game(unpinned_save().save(), kPid + 1, kUnpinned);
  const auto r = h.run(Command::Attach{kPid + 1});
  ASSERT_EQ(names_of(r), Names{"Attached"});
  EXPECT_EQ(h.core().session()->pid, kPid + 1);
  EXPECT_FALSE(h.core().save());
  // One open handle means that the old game's was closed and the new one's is held. A count of two
  // would show a handle left behind by the replaced session.
  EXPECT_EQ(h.api.open_handles(), 1u);
}

TEST(WorkerSaveGate, AFailedValidationDropsTheSession) {
  WorkerHarness h([](WorkerEnv& env) {
    use_stub_lists(env);
    env.validate = [](game_identity::AttachedGame&,
                      const SleepFn&) -> Result<std::optional<std::string>> {
      return fail("Layout validation failed: every attempt");
    };
  });
  h.add_game(unpinned_save().save(), kPid, kUnpinned);
  h.run(Command::Attach{kPid});
  const std::uint64_t session = h.core().policy_session();
  auto r = h.run(Command::Poll{});
  // A failed validation gives up the whole session: the handle is closed, a new policy session
  // value is taken and the user has to attach again. The text of the validator's error is passed
  // on unchanged.
  ASSERT_EQ(names_of(r), Names{"MapValidationFailed"});
  EXPECT_EQ(as<Reply::MapValidationFailed>(r[0]).text, "Layout validation failed: every attempt");
  EXPECT_EQ(as<Reply::MapValidationFailed>(r[0]).pid, kPid);
  EXPECT_FALSE(h.core().session());
  EXPECT_EQ(h.api.open_handles(), 0u);
  EXPECT_EQ(h.core().policy_session(), session + 1);
  EXPECT_FALSE(h.core().wait_notice_sent());
  EXPECT_EQ(names_of(h.run(Command::Poll{})), Names{"Disconnected"});
}

TEST(WorkerSaveGate, AValidationWarningComesLastAsAnError) {
  WorkerHarness h([](WorkerEnv& env) {
    use_stub_lists(env);
    env.validate = [](game_identity::AttachedGame&,
                      const SleepFn&) -> Result<std::optional<std::string>> {
      // A success that carries text is a warning: the save is accepted all the same. The text is
      // sent after the automatic loads, so it does not come between SaveReady and the data that
      // belongs to it.
      return std::optional<std::string>("Layout validation warning: players 1/256");
    };
  });
  h.add_game(pinned_save().save(), kPid, kPinned);
  h.run(Command::Attach{kPid});
  const auto r = h.run(Command::Poll{});
  ASSERT_EQ(names_of(r), (Names{"SaveReady", "HumanManagerLoaded", "ListsLoaded", "Error"}));
  EXPECT_EQ(as<Reply::Error>(r[3]).text, "Layout validation warning: players 1/256");
}

TEST(WorkerSaveGate, ASaveThatGoesWhileItIsValidatedIsNotAccepted) {
  // The save unloads during the validation: the confirming probe finds no arrays, and holding it
  // would accept a save of nothing. The gate keeps waiting instead.
  fixture::FakeProcess* game = nullptr;
  const testing::WorkerSave& s = pinned_save();
  WorkerHarness h([&](WorkerEnv& env) {
    use_stub_lists(env);
    env.validate = [&](game_identity::AttachedGame& g, const SleepFn& sleep) {
      // The real validation runs first and passes on an intact save; only then does the save go.
      // `game` is still null when this lambda is made, but validation runs inside a poll, after
      // `add_game` has set the pointer.
      auto result = address_map::validate_layout(g, sleep);
      unload(*game, s);
      return result;
    };
  });
  game = &h.add_game(s.save(), kPid, kPinned);
  h.run(Command::Attach{kPid});
  auto r = h.run(Command::Poll{});
  EXPECT_EQ(names_of(r), Names{"GameDate"});
  EXPECT_FALSE(h.core().save());
  EXPECT_EQ(h.core().candidate(), std::nullopt);
}

TEST(WorkerSaveGate, ASaveSwappedWhileItIsValidatedIsNotAcceptedUnvalidated) {
  // Another save (other first clubs), or the same save with other counts, shows up while the
  // validation runs: the confirming probe is not the save that was validated, so the gate waits
  // for two more equal polls.
  const testing::WorkerSave& s = pinned_save();
  const auto& map = s.save().addresses();
  struct Case {
    const char* label;
    std::function<void(fixture::FakeProcess&)> swap;
    SaveCounts accepted;  // the counts accepted two polls later
  };
  const Case cases[] = {
      {"other clubs first",
       [&](fixture::FakeProcess& p) {
         p.put_u64(s.save().clubs().begin, s.good.clubs[1]);
         p.put_u64(s.save().clubs().begin + 8, s.good.clubs[0]);
       },
       SaveCounts{1'000, 1'001, 100}},
      {"the same clubs, one more human",
       [&](fixture::FakeProcess& p) {
         set_count(p, s, map.rva_humans_data, map.rva_humans_end, 1'001);
       },
       SaveCounts{1'001, 1'001, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fixture::FakeProcess* game = nullptr;
    int validations = 0;
    WorkerHarness h([&](WorkerEnv& env) {
      use_stub_lists(env);
      env.validate = [&](game_identity::AttachedGame& g, const SleepFn& sleep) {
        auto result = address_map::validate_layout(g, sleep);
        // Only the first validation swaps the save. The second one must see a steady game, or the
        // save would never be accepted.
        if (validations++ == 0) c.swap(*game);
        return result;
      };
    });
    game = &h.add_game(s.save(), kPid, kPinned);
    h.run(Command::Attach{kPid});
    EXPECT_EQ(names_of(h.run(Command::Poll{})), Names{"GameDate"});
    EXPECT_FALSE(h.core().save());
    // The candidate is cleared, so the confirming probe does not count as a first reading. Two
    // more polls are needed: one to set the candidate and one to match it. This differs from a
    // held save that is replaced, where the unloading poll already counts as the first.
    EXPECT_EQ(h.core().candidate(), std::nullopt);
    EXPECT_EQ(names_of(h.run(Command::Poll{})), Names{"GameDate"});
    const auto r = h.run(Command::Poll{});
    ASSERT_EQ(names_of(r), (Names{"SaveReady", "HumanManagerLoaded", "ListsLoaded"}));
    EXPECT_EQ(as<Reply::SaveReady>(r[0]).counts, c.accepted);
    // The second validation is the point of the test: the save that was finally accepted is one
    // that has itself been validated.
    EXPECT_EQ(validations, 2);
  }
}

// --- The policy session counter -------------------------------------------------------------

TEST(WorkerPolicySession, EveryTimeTheGameMayHaveChangedTakesANewValue) {
  // The counter begins at 40. The start takes 40, the attach 41, the unloaded save 42 and the lost
  // game 43, which leaves 44 as the next value, shown by `peek` at the end. Accepting a save takes
  // none.
  WorkerHarness h(use_stub_lists, false, 40);
  EXPECT_EQ(h.core().policy_session(), 40u);  // the start
  const testing::WorkerSave& s = pinned_save();
  fixture::FakeProcess& p = h.add_game(s.save(), kPid, kPinned);
  h.run(Command::Attach{kPid});
  EXPECT_EQ(h.core().policy_session(), 41u);
  h.run(Command::Poll{});  // accepted: no new value
  EXPECT_EQ(h.core().policy_session(), 41u);
  unload(p, s);
  h.run(Command::Poll{});  // the save went
  EXPECT_EQ(h.core().policy_session(), 42u);
  h.api.exit_process(kPid);
  h.run(Command::Poll{});  // the game went
  EXPECT_EQ(h.core().policy_session(), 43u);
  EXPECT_EQ(h.counter().peek(), 44u);
}

TEST(WorkerPolicySession, AnExhaustedCounterStopsTheWorker) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  {
    SCOPED_TRACE("at the start");
    ::testing::internal::CaptureStderr();
    // The harness starts the core in its constructor, so the capture of the error output has to
    // begin before this line. The counter stays at its maximum and does not wrap to 0, which would
    // hand out values already used.
    WorkerHarness h({}, false, kMax);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("policy session counter exhausted"),
              std::string::npos);
    EXPECT_FALSE(h.started());
    EXPECT_EQ(h.counter().peek(), kMax);
  }
  {
    SCOPED_TRACE("on an attach");
    // The start takes the last usable value, the maximum less one. The attach then finds the
    // counter exhausted, so the worker stops without a reply, and the handle it opened for the
    // game is closed again.
    WorkerHarness h(use_stub_lists, false, kMax - 1);
    ASSERT_TRUE(h.started());
    h.add_game(pinned_save().save(), kPid, kPinned);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(h.run(Command::Attach{kPid}).empty());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("policy session counter exhausted"),
              std::string::npos);
    EXPECT_FALSE(h.running());
    EXPECT_FALSE(h.core().session());
    EXPECT_EQ(h.api.open_handles(), 0u);
  }
}

// --- Lists ------------------------------------------------------------------------------------

TEST(WorkerLists, LoadListsNeedsAnAcceptedSaveAndSendsTheDateFirst) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> progress = {{5'000, 12'000},
                                                                   {10'000, 12'000}};
  WorkerHarness h([&](WorkerEnv& env) {
    env.build_lists = [&](const game_identity::AttachedGame&, const SaveProbe& save,
                          const search_lists::ProgressSink& sink,
                          std::stop_token) -> Result<SharedSearchLists> {
      // The builder must be handed the accepted save, so its counts are checked here, on the
      // automatic load as well as on the requested one.
      EXPECT_EQ(save.counts(), (SaveCounts{1'000, 1'001, 100}));
      for (const auto& [done, total] : progress) sink(done, total);
      return stub_lists();
    };
  });
  const testing::WorkerSave& s = pinned_save();
  fixture::FakeProcess& p = h.add_game(s.save(), kPid, kPinned);
  unload(p, s);
  h.run(Command::Attach{kPid});
  auto r = h.run(Command::LoadLists{});
  ASSERT_EQ(names_of(r), Names{"ListsFailed"});
  EXPECT_EQ(as<Reply::ListsFailed>(r[0]).text,
            "ainda não há um save carregado e validado; carregue um no FM e aguarde o editor se "
            "conectar");

  reload(p, s);
  h.run(Command::Poll{});
  r = h.run(Command::Poll{});
  ASSERT_EQ(names_of(r), (Names{"SaveReady", "HumanManagerLoaded", "LoadProgress", "LoadProgress",
                                "ListsLoaded"}));
  r = h.run(Command::LoadLists{});
  // A requested load sends the date first. The automatic load does not need to, because the
  // SaveReady before it already carries the date.
  ASSERT_EQ(names_of(r), (Names{"GameDate", "LoadProgress", "LoadProgress", "ListsLoaded"}));
  EXPECT_EQ(as<Reply::LoadProgress>(r[1]).done, 5'000u);
  EXPECT_EQ(as<Reply::LoadProgress>(r[2]).done, 10'000u);
  EXPECT_EQ(as<Reply::LoadProgress>(r[2]).total, 12'000u);
}

TEST(WorkerLists, TheBuildersErrorIsListsFailed) {
  WorkerHarness h([](WorkerEnv& env) {
    env.build_lists = [](const game_identity::AttachedGame&, const SaveProbe&,
                         const search_lists::ProgressSink&,
                       std::stop_token) -> Result<SharedSearchLists> {
      return fail("c_full_name missing");
    };
  });
  h.add_game(pinned_save().save(), kPid, kPinned);
  h.run(Command::Attach{kPid});
  auto r = h.run(Command::Poll{});
  // A failed list build does not take back the save: SaveReady and the own manager have already
  // been sent, and only the lists are reported as failed.
  ASSERT_EQ(names_of(r), (Names{"SaveReady", "HumanManagerLoaded", "ListsFailed"}));
  EXPECT_EQ(as<Reply::ListsFailed>(r[2]).text, "c_full_name missing");
}

// Runs `during` once, before the read of the `nth` element of the humans array that the list
// build makes (each scatter piece is one read).
void during_humans_build(fixture::FakeProcess& p, const testing::WorkerSave& s, std::uint64_t nth,
                         std::function<void(fixture::FakeProcess&)> during) {
  // The hook waits for the read that covers this element. With `nth` at 500 it lies 4'000 bytes
  // into the array, so the build is already under way when the game changes.
  const std::uint64_t element = s.save().humans().begin + 8 * nth;
  auto done = std::make_shared<bool>(false);
  p.before_read = [element, done, during = std::move(during)](fixture::FakeProcess& game,
                                                              std::uint64_t, std::uint64_t address,
                                                              std::size_t length) {
    // Lets through each read that does not contain the element: those that start after it and
    // those that end at or before it. The flag is shared through a pointer because the hook cannot
    // change its own captures, and it is set before `during` runs so that the change happens once.
    if (*done || address > element || address + length <= element) return;
    *done = true;
    during(game);
  };
}

TEST(WorkerLists, BadSavesEndTheBuildWithoutACrashOrAHalfBuiltList) {
  const testing::WorkerSave& s = pinned_save();
  struct Case {
    const char* label;
    std::function<void(fixture::FakeProcess&)> during;  // while the humans are read
    Names replies;
  };
  const auto& map = s.save().addresses();
  const Case cases[] = {
      {"the save goes away", [&](fixture::FakeProcess& p) { unload(p, s); },
       Names{"GameDate", "ListsFailed"}},
      {"the save is replaced",
       [&](fixture::FakeProcess& p) { p.put_u64(s.save().clubs().begin, s.good.clubs[5]); },
       Names{"GameDate", "ListsFailed"}},
      {"the humans array shrinks below a save's",
       [&](fixture::FakeProcess& p) {
         // The array is cut from 1'000 to 600 elements, and the 3'200 bytes that held the other
         // 400 are unmapped. A builder that goes on with the old length therefore meets failed
         // reads, and must report the closed save instead of a shorter list.
         set_count(p, s, map.rva_humans_data, map.rva_humans_end, 600);
         p.unmap(s.save().humans().begin + 8 * 600, 8 * 400);
       },
       Names{"GameDate", "ListsFailed"}},
      {"records are freed",
       [&](fixture::FakeProcess& p) {
         // The arrays stay as they were and only the last 100 player records lose their memory.
         // The save is still the same one, so the build finishes with 1'000 - 100 = 900 players.
         for (std::size_t i = 900; i < 1'000; ++i) p.unmap(s.good.players[i], 64);
       },
       Names{"GameDate", "ListsLoaded"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WorkerHarness h;
    accept_save(h, s, kPinned);
    fixture::FakeProcess& p = h.api.process(kPid);
    // Set only after the save is accepted. The automatic list build in `accept_save` reads the
    // same element, so an earlier hook would fire there and not during the requested load.
    during_humans_build(p, s, 500, c.during);
    const auto r = h.run(Command::LoadLists{});
    ASSERT_EQ(names_of(r), c.replies);
    if (c.replies.back() == "ListsFailed") {
      EXPECT_EQ(as<Reply::ListsFailed>(r.back()).text,
                "o save foi fechado ou trocado no FM enquanto as listas eram lidas");
    } else {
      // The freed records are skipped, the others kept.
      EXPECT_EQ(as<Reply::ListsLoaded>(r.back()).lists->players.size(), 900u);
    }
  }
}

TEST(WorkerLists, APointerIntoFreedMemoryIsSkipped) {
  WorkerHarness h;
  const testing::WorkerSave& s = pinned_save();
  h.add_game(s.save(), kPid, kPinned);
  fixture::FakeProcess& p = h.api.process(kPid);
  p.put_u64(s.save().humans().begin + 8 * 10, 0x7FFF00000000);  // nothing is mapped there
  h.run(Command::Attach{kPid});
  const auto r = h.run(Command::Poll{});
  ASSERT_EQ(names_of(r), (Names{"SaveReady", "HumanManagerLoaded", "ListsLoaded"}));
  // This refers into lists owned by a shared pointer. The copy made by `as` is gone after this
  // line, but `r` still holds the same pointer and so keeps the players alive.
  const auto& players = as<Reply::ListsLoaded>(r[2]).lists->players;
  ASSERT_EQ(players.size(), 999u);
  // A skipped element leaves no gap in the list, yet the others keep their position in the game's
  // array. Row 10 therefore holds the player with index 11, and a row number must not be used as
  // an index.
  EXPECT_EQ(players[10].index, 11u);
}

// --- Loads, previews and writes -------------------------------------------------------------

TEST(WorkerLoads, ProfilesNamesAndTheManagerLoadFromTheAttachedGame) {
  WorkerHarness h(use_stub_lists);
  const testing::WorkerSave& s = pinned_save();
  h.add_game(s.save(), kPid, kPinned);
  h.run(Command::Attach{kPid});
  // Before a save is accepted: records load, the manager does not, names refuse.
  auto r = h.run(Command::LoadPlayer{{s.good.players[3], 3}});
  ASSERT_EQ(names_of(r), Names{"PlayerLoaded"});
  EXPECT_EQ(as<Reply::PlayerLoaded>(r[0]).profile.address, s.good.players[3]);
  EXPECT_EQ(as<Reply::PlayerLoaded>(r[0]).profile.index, 3u);
  EXPECT_TRUE(h.run(Command::LoadHumanManager{}).empty());
  r = h.run(Command::LoadNames{});
  EXPECT_EQ(as<Reply::NamesLoaded>(r.at(0)).names, fail("Nenhum save carregado"));

  h.run(Command::Poll{});
  r = h.run(Command::LoadStaff{{s.good.staff[7], 7}});
  ASSERT_EQ(names_of(r), Names{"StaffLoaded"});
  EXPECT_EQ(as<Reply::StaffLoaded>(r[0]).profile.address, s.good.staff[7]);
  r = h.run(Command::LoadClub{{s.good.clubs[2], 2}});
  ASSERT_EQ(names_of(r), Names{"ClubLoaded"});
  EXPECT_EQ(as<Reply::ClubLoaded>(r[0]).profile.address, s.good.clubs[2]);
  r = h.run(Command::LoadHumanManager{});
  ASSERT_EQ(names_of(r), Names{"HumanManagerLoaded"});
  EXPECT_EQ(as<Reply::HumanManagerLoaded>(r[0]).profile.address, s.manager);
  // With a game attached, a bad pointer is answered with an Error that names it. Without a session
  // the same command gets no reply.
  r = h.run(Command::LoadPlayer{{0x10, 0}});
  ASSERT_EQ(names_of(r), Names{"Error"});
  EXPECT_EQ(as<Reply::Error>(r[0]).text, "invalid player pointer: 0x10");

  r = h.run(Command::LoadNames{});
  ASSERT_EQ(names_of(r), Names{"NamesLoaded"});
  // The own manager's first and last names are the only name records of the save, one use each.
  const auto& names = as<Reply::NamesLoaded>(r[0]).names;
  ASSERT_TRUE(names) << names.error();
  ASSERT_EQ((*names)->size(), 2u);
  EXPECT_EQ((**names)[0].text, "Dono");
  EXPECT_EQ((**names)[0].used_by, 1u);
  EXPECT_EQ((**names)[1].text, "do Save");
  EXPECT_EQ((**names)[1].used_by, 1u);
  // Each name has a record of its own in the game, so the addresses must be set and must differ.
  EXPECT_NE((**names)[0].record, 0u);
  EXPECT_NE((**names)[0].record, (**names)[1].record);
}

TEST(WorkerLoads, APolicyPreviewNeedsAConfirmedSave) {
  WorkerHarness h(use_stub_lists);
  const testing::WorkerSave& s = pinned_save();
  fixture::FakeProcess& p = h.add_game(s.save(), kPid, kPinned);
  h.run(Command::Attach{kPid});
  const club_policy::ClubIdentity club{s.good.clubs[0], 0, 900};
  auto r = h.run(Command::PolicyPreview{5, club});
  ASSERT_EQ(names_of(r), Names{"PolicyPreview"});
  EXPECT_EQ(as<Reply::PolicyPreview>(r[0]).request_id, 5u);
  EXPECT_EQ(as<Reply::PolicyPreview>(r[0]).preview,
            fail("O save não está pronto para a prévia da política"));

  h.run(Command::Poll{});
  // Confirmed, so the trial itself answers: this Game Pass build is not the one it supports.
  r = h.run(Command::PolicyPreview{6, club});
  ASSERT_EQ(names_of(r), Names{"PolicyPreview"});
  EXPECT_EQ(as<Reply::PolicyPreview>(r[0]).request_id, 6u);
  EXPECT_EQ(as<Reply::PolicyPreview>(r[0]).preview,
            fail("Policy trial unsupported for this platform/build/fingerprint"));
  // Replaced in the game before any poll noticed.
  p.put_u64(s.save().clubs().begin, s.good.clubs[9]);
  // No poll has run since the clubs changed, so the preview itself must check the game before it
  // answers. Relying on the last poll would give the answer of the previous request.
  r = h.run(Command::PolicyPreview{7, club});
  EXPECT_EQ(as<Reply::PolicyPreview>(r.at(0)).preview,
            fail("O save não está pronto para a prévia da política"));
}

TEST(WorkerWrites, EachWriteIsAnsweredOnceWithItsIdentifier) {
  WorkerHarness h(use_stub_lists);
  const testing::WorkerSave& s = pinned_save();
  accept_save(h, s, kPinned);
  fixture::FakeProcess& p = h.api.process(kPid);
  const std::uint64_t ca = s.good.players[0] + s.good.player_offsets.ca;
  const Bytes before = p.peek(ca, 2);

  auto r = h.run(write_command(before, {130, 0}, ca, 1));
  // A write that succeeds is answered with PolicyWriteResult even when it carries no policy guard,
  // while a refused one gets WriteResult.
  ASSERT_EQ(names_of(r), Names{"PolicyWriteResult"});
  EXPECT_EQ(as<Reply::PolicyWriteResult>(r[0]).write_id, 1u);
  EXPECT_EQ(as<Reply::PolicyWriteResult>(r[0]).note, std::nullopt);
  EXPECT_EQ(p.peek(ca, 2), (Bytes{130, 0}));

  // The bytes are no longer the ones the editor read.
  r = h.run(write_command(before, {131, 0}, ca, 2));
  ASSERT_EQ(names_of(r), Names{"WriteResult"});
  EXPECT_EQ(as<Reply::WriteResult>(r[0]).write_id, 2u);
  EXPECT_EQ(as<Reply::WriteResult>(r[0]).message, kWriteMemoryChanged);
  EXPECT_EQ(p.peek(ca, 2), (Bytes{130, 0}));

  // A policy write to a worker started without policy writes.
  Command guarded = write_command({4}, {0}, ca, 3);
  // The harness starts its worker with policy writes disabled. The expected byte, 4, does not
  // match the 130 now in memory either, so the reply also shows that this check comes before the
  // bytes are compared.
  std::get<Command::Write>(guarded.value).write.policy_guard = club_policy::PolicyGuard{};
  r = h.run(std::move(guarded));
  EXPECT_EQ(as<Reply::WriteResult>(r.at(0)).message, kWritePolicyDisabled);

  // The game replaced its save since the last poll.
  p.put_u64(s.save().clubs().begin, s.good.clubs[9]);
  // The expected bytes match what the game holds, so only the replaced save can be the reason to
  // refuse. The write checks the save itself, without waiting for the next poll to notice.
  r = h.run(write_command({130, 0}, {132, 0}, ca, 4));
  EXPECT_EQ(as<Reply::WriteResult>(r.at(0)).message, kWriteSaveNotReady);
  EXPECT_EQ(p.peek(ca, 2), (Bytes{130, 0}));
  // Of the four commands just the first reached the game; the refused ones did not even write the
  // same bytes back.
  EXPECT_EQ(p.writes().size(), 1u);
}

TEST(WorkerCommands, ShutdownEndsTheWorker) {
  WorkerHarness h;
  // Shutdown sends no reply. It shows only in what `handle` returns, which the harness keeps for
  // `running`.
  EXPECT_TRUE(h.run(Command::Shutdown{}).empty());
  EXPECT_FALSE(h.running());
}

}  // namespace
}  // namespace velquor::bridge
