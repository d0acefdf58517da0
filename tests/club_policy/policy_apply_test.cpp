// The guarded one-byte Apply and Undo against the in-memory fake: what is written, when nothing
// is, and how the read-back decides the outcome.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "club_policy/policy_apply.hpp"
#include "club_policy/policy_preview.hpp"
#include "club_policy/policy_save.hpp"

namespace velquor::club_policy {
namespace {

using namespace policy_fixture;

// The guard takes this value at the preview, and apply_policy_byte has to be given the same one.
// The stale-session test passes kSession + 1, so 10 against the guard's 9.
constexpr std::uint64_t kSession = 9;
const Bytes kApplyFrom{4};
const Bytes kApplyTo{0};

// The address is where the witness starts and the offset is the first byte in it that differs. A
// changed policy byte is therefore reported as club_info(1) with +kPolicyOffset, not as the byte's
// own address.
std::string stale_text(std::string_view label, std::uint64_t address, std::uint64_t offset) {
  return fmt::format(
      "Stale policy preview/Undo: {} at 0x{:X} (+0x{:X}) changed; identity, ownership, date, "
      "policy or save must be rechecked",
      label, address, offset);
}

// The first argument is the whole stale or read-error text of the check after the write. The
// second is the result of the write call in a debug form, either Ok(()) or Err("...") with its
// quotes.
std::string not_confirmed_text(std::string_view readback, std::string_view write_api) {
  return fmt::format(
      "Policy write not confirmed; memory may have changed. {}. Write API: {}. Inspect readback "
      "before retrying; the untouched backup is the recovery path.",
      readback, write_api);
}

// The outcome's text; empty when confirmed.
std::string text_of(const PolicyOutcome& outcome) {
  return outcome.result ? std::string() : outcome.result.error();
}

// The text for the fake's default write failure. The code is printed as eight hex digits: error
// 14, a bad address, becomes 0x0000000E.
std::string bad_address(std::uint64_t address) {
  return fmt::format("WriteProcessMemory at 0x{:X}: Bad address (0x0000000E)", address);
}

// Club 1 of a save, previewed; the call counts start after the preview.
class PreviewedGame {
 public:
  // GoogleTest's ASSERT macros cannot be used in a constructor, so a failed preview is recorded
  // with ADD_FAILURE and the guard stays default-constructed. The member game is declared before
  // guard and is complete when the body asks it for a session.
  explicit PreviewedGame(PolicySaveOptions options = {}) : game(std::move(options)) {
    auto preview = prepare_policy_preview(game.session(), kSession, save().identity(1));
    if (!preview) {
      ADD_FAILURE() << preview.error();
      return;
    }
    guard = preview->guard;
    game.api().reset_calls();
  }

  const PolicySave& save() const { return game.save(); }
  std::uint64_t policy_byte() const { return save().policy_byte(1); }
  std::uint8_t byte_now() { return game.process().peek(policy_byte(), 1)[0]; }
  std::uint64_t writes() { return game.api().calls().writes; }

  // The delta is added in unsigned arithmetic that wraps, so a delta of -1 cast to 64 bits names
  // the byte just before the policy byte.
  PolicyOutcome write(ByteView expected, ByteView data, std::uint64_t delta = 0) {
    return apply_policy_byte(guard, game.session(), kSession, policy_byte() + delta, expected,
                             data);
  }
  // Apply and Undo are one call with the expected and new bytes swapped. Both use the guard of the
  // same preview, so Undo needs no second preview.
  PolicyOutcome apply() { return write(kApplyFrom, kApplyTo); }
  PolicyOutcome undo() { return write(kApplyTo, kApplyFrom); }

  FakePolicyGame game;
  PolicyGuard guard;
};

// Refused, and not a single write call made.
void expect_refused(PreviewedGame& t, const PolicyOutcome& outcome, const std::string& text) {
  EXPECT_EQ(outcome.kind(), PolicyOutcomeKind::Refused);
  EXPECT_FALSE(outcome.written);
  EXPECT_EQ(text_of(outcome), text);
  // The counter runs from the last reset_calls. A test that has already made a confirmed write
  // must reset it before coming here, or that earlier write would be counted as the refused
  // call's.
  EXPECT_EQ(t.writes(), 0u);
}

TEST(PolicyApply, ApplyAndUndoWriteOneByteEach) {
  PreviewedGame t;
  const PolicyOutcome applied = t.apply();
  EXPECT_EQ(applied, PolicyOutcome::confirmed(std::nullopt));
  EXPECT_EQ(applied.kind(), PolicyOutcomeKind::Confirmed);
  EXPECT_EQ(t.byte_now(), 0);

  // The guard still holds 4 for this byte while memory now holds 0. Undo passes only because the
  // byte to find comes from the call's expected argument, while the rest of the record is compared
  // with the preview.
  const PolicyOutcome undone = t.undo();
  EXPECT_EQ(undone, PolicyOutcome::confirmed(std::nullopt));
  EXPECT_EQ(t.byte_now(), 4);

  const auto& writes = t.game.process().writes();
  // The entries are indexed below, so a wrong count has to end the test here.
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].address, t.policy_byte());
  EXPECT_EQ(writes[0].bytes, Bytes{0});
  EXPECT_EQ(writes[1].address, t.policy_byte());
  EXPECT_EQ(writes[1].bytes, Bytes{4});
  // The other six policy bytes are untouched.
  EXPECT_EQ(t.game.process().peek(t.policy_byte(), 7), Bytes(7, 4));
}

TEST(PolicyApply, OnlyThePreviewedByteChangeIsAllowed) {
  struct Case {
    const char* label;
    std::uint64_t address_delta;
    Bytes expected;
    Bytes data;
  };
  // With the guard's original 4 and proposed 0, only 4 to 0 and 0 to 4 at delta 0 are allowed.
  // Each row breaks that in one way: another value, another length, another address, or a pair of
  // allowed values that changes nothing.
  const Case cases[] = {
      {"4 to 1", 0, {4}, {1}},
      {"two bytes", 0, {4, 4}, {0, 4}},
      {"the second policy byte", 1, {4}, {0}},
      {"the byte before the table", static_cast<std::uint64_t>(-1), {4}, {0}},
      {"no bytes", 0, {}, {}},
      {"expected without data", 0, {4}, {}},
      {"unchanged", 0, {4}, {4}},
      {"0 to 0", 0, {0}, {0}},
  };
  // One game serves all the rows, because a refused call leaves memory and the write count as they
  // were. If one row did write, the later rows and the final byte check would fail as well.
  PreviewedGame t;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    expect_refused(t, t.write(c.expected, c.data, c.address_delta),
                   "Policy guard permits only the previewed one-byte Apply or Undo");
  }
  EXPECT_EQ(t.byte_now(), 4);
}

TEST(PolicyApply, AStaleSessionOrProcessIsRefused) {
  PreviewedGame t;
  expect_refused(t,
                 apply_policy_byte(t.guard, t.game.session(), kSession + 1, t.policy_byte(),
                                   kApplyFrom, kApplyTo),
                 "Stale policy attachment session");
  // The session value is right again in this second call, so the process id alone causes the
  // refusal. The guard still holds kFakePid from the preview.
  t.game.session().pid = kFakePid + 1;
  expect_refused(t, t.apply(), "Stale policy attachment session");
  EXPECT_EQ(t.byte_now(), 4);
}

TEST(PolicyApply, TheGateIsRunAgain) {
  PreviewedGame t;
  // The preview passed with the accepted file, and the file is replaced only afterwards. The
  // refusal shows that Apply checks the fingerprint itself and does not rely on the guard for it.
  t.game.write_module_file(policy_module_file(0xBAD));
  expect_refused(t, t.apply(), "Policy trial unsupported for this platform/build/fingerprint");
}

TEST(PolicyApply, GuardsThePreviewCannotBuildAreRefused) {
  struct Case {
    const char* label;
    std::function<void(PolicyGuard&)> change;
    std::string error;
  };
  // The first row sets the index to the number of witnesses, one past the last valid one. It has
  // to be refused before the list is indexed with it.
  const Case cases[] = {
      {"info witness past the list", [](PolicyGuard& g) { g.info_witness = g.witnesses.size(); },
       "Invalid guard"},
      {"policy offset past the info record",
       [](PolicyGuard& g) {
         // The byte the write names then lies just past the witness that should hold it.
         g.policy_offset = g.witnesses[g.info_witness].bytes.size();
         // Moves the witness back so that address plus offset still names the policy byte. For a
         // record of S bytes at A, the new address is A - (S - kPolicyOffset), and adding the new
         // offset S gives A + kPolicyOffset again. Without this the write address would no longer
         // match the guard, and the bounds of the record would not be what is tested.
         g.witnesses[g.info_witness].address -= g.policy_offset - kPolicyOffset;
       },
       "Invalid guard"},
      {"info witness outside user space",
       [](PolicyGuard& g) { g.witnesses[g.info_witness].address = 0x10000; },
       "Invalid policy memory range"},
  };
  PreviewedGame t;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each row alters its own copy, so the changes do not add up and t.guard stays as the preview
    // made it.
    PolicyGuard changed = t.guard;
    c.change(changed);
    expect_refused(t,
                   apply_policy_byte(changed, t.game.session(), kSession, t.policy_byte(),
                                     kApplyFrom, kApplyTo),
                   c.error);
  }
}

TEST(PolicyApply, AWitnessChangedSinceThePreviewIsRefused) {
  struct Case {
    const char* label;
    std::function<void(fixture::FakeProcess&, const PolicySave&)> change;
    std::string error;
  };
  const PolicySave s;  // the addresses every game of the test has
  const Case cases[] = {
      {"another policy byte",
       [](fixture::FakeProcess& p, const PolicySave& at) { p.put_u8(at.policy_byte(1) + 3, 0); },
       stale_text("club info", s.club_info(1), kPolicyOffset + 3)},
      {"the policy byte already changed",
       [](fixture::FakeProcess& p, const PolicySave& at) { p.put_u8(at.policy_byte(1), 0); },
       stale_text("club info", s.club_info(1), kPolicyOffset)},
      {"the game date moved",
       [](fixture::FakeProcess& p, const PolicySave&) {
         // The high 16 bits hold the year and the low 16 bits the day. Stored little-endian, the
         // day's low byte comes first, so the difference is reported at offset 0.
         p.put_u32(PolicySave::date_address(), (2027u << 16) | 201);
       },
       stale_text("game date", PolicySave::date_address(), 0)},
      {"the manager now manages another club",
       [](fixture::FakeProcess& p, const PolicySave& at) {
         // Only the manager's link to the club changes; the club's own record and info stay the
         // same. Apply has to notice it through the witness of the team record.
         p.put_u64(at.manager_team(0) + kTeamClubOffset, at.club_record(2));
       },
       // Club records lie 0x1000 apart: the pointers differ from their second byte on.
       stale_text("retained save record", s.manager_team(0), kTeamClubOffset + 1)},
      {"the manager's UID changed",
       [](fixture::FakeProcess& p, const PolicySave& at) {
         // The UID is a witness of its own four bytes, so the message gives the field's address
         // with offset 0 and not the manager object with kManagerUidOffset.
         p.put_u32(at.manager_object(0) + kManagerUidOffset, 7002);
       },
       stale_text("human manager UID", s.manager_object(0) + kManagerUidOffset, 0)},
      {"the club slot holds another record",
       [](fixture::FakeProcess& p, const PolicySave& at) {
         // This slot lies in two witnesses, and the first mismatch in witness order is the one
         // reported. Were the sample compared first, the text would name clubs_begin() with +0x9:
         // eight bytes for slot 0 and one into slot 1.
         p.put_u64(at.club_slot(1), at.club_record(2));
       },
       // Witness 2, the slot itself, comes before the sample of the first slots.
       stale_text("retained save record", s.club_slot(1), 1)},
      {"the club info is gone",
       [](fixture::FakeProcess& p, const PolicySave& at) {
         // A witness that cannot be read is refused with the read error in the text, apart from
         // the stale text for one that was read and differs.
         p.unmap(at.club_info(1), kClubInfoSize);
       },
       fmt::format("Cannot validate club info at 0x{0:X}: ReadProcessMemory at 0x{0:X}: Bad "
                   "address (0x0000000E)",
                   s.club_info(1))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The changes stay in the fake's memory, so every row needs a new game and a new preview.
    PreviewedGame t;
    c.change(t.game.process(), t.save());
    // Taken after the change, because one row sets the policy byte to 0 itself. The check is that
    // Apply leaves what it found, not that the byte is 4.
    const std::uint8_t before = t.byte_now();
    expect_refused(t, t.apply(), c.error);
    EXPECT_EQ(t.byte_now(), before);
  }
}

TEST(PolicyApply, ApplyTwiceAndUndoWithoutApplyAreRefused) {
  PreviewedGame t;
  const std::string stale = stale_text("club info", t.save().club_info(1), kPolicyOffset);
  // Undo expects 0 and finds 4; the second Apply below expects 4 and finds 0. Both differ at the
  // same byte of the club info, so one text fits both.
  expect_refused(t, t.undo(), stale);
  ASSERT_EQ(t.apply().kind(), PolicyOutcomeKind::Confirmed);
  // The confirmed Apply has made one write call, and expect_refused requires zero.
  t.game.api().reset_calls();
  expect_refused(t, t.apply(), stale);
  EXPECT_EQ(t.byte_now(), 0);
}

TEST(PolicyApply, UndoAfterTheDateMovedIsRefusedAndTheByteStays) {
  PreviewedGame t;
  ASSERT_EQ(t.apply().kind(), PolicyOutcomeKind::Confirmed);
  t.game.process().put_u32(PolicySave::date_address(), (2027u << 16) | 201);
  t.game.api().reset_calls();
  // Undo runs the same witness check as Apply. Knowing the original value is not enough, so the
  // byte stays at the applied 0 once another witness has moved.
  expect_refused(t, t.undo(), stale_text("game date", PolicySave::date_address(), 0));
  EXPECT_EQ(t.byte_now(), 0);
}

TEST(PolicyApply, TheByteChangingRightBeforeTheWriteIsRefused) {
  PreviewedGame t;
  const std::uint64_t byte = t.policy_byte();
  // The game's own change lands between the re-validation and the one-byte read.
  t.game.process().before_read = [byte](fixture::FakeProcess& p, std::uint64_t,
                                        std::uint64_t address, std::size_t length) {
    // The length tells the two reads apart. The re-validation reads the club info as a whole
    // record from its start and still sees 4; the last read asks for just this byte and finds 1.
    if (address == byte && length == 1) p.put_u8(byte, 1);
  };
  expect_refused(t, t.apply(),
                 "Original policy byte changed immediately before writing; prepare again");
  EXPECT_EQ(t.byte_now(), 1);
}

TEST(PolicyApply, TheReadBackDecides) {
  // Each case arms the fake after the preview; `after_write` runs before every read that follows
  // the write call.
  using AfterWrite = std::function<void(fixture::FakeProcess&, const PolicySave&)>;
  struct Case {
    const char* label;
    bool write_fails;
    AfterWrite after_write;
    // A function, because the expected texts contain addresses that come from the row's own game.
    std::function<PolicyOutcome(const PolicySave&)> outcome;
    std::uint8_t byte_after;
  };
  const auto stale_info = [](const PolicySave& s) {
    return stale_text("club info", s.club_info(1), kPolicyOffset);
  };
  // The outcome follows the read-back and not the result of the write call: the first row confirms
  // despite an error, and the third does not confirm despite Ok(()). The read-back covers all the
  // witnesses, so in the fourth row a moved date prevents confirmation although the byte did
  // become 0.
  const Case cases[] = {
      {"the write reports an error, yet the byte changed", true,
       // As a write that fails late can leave it.
       [](fixture::FakeProcess& p, const PolicySave& s) { p.put_u8(s.policy_byte(1), 0); },
       [](const PolicySave& s) {
         // A confirmed outcome can carry a note. It is nullopt when the write call succeeded, and
         // here it tells the user that the call reported an error.
         return PolicyOutcome::confirmed(fmt::format(
             "Write API reported {}, but complete guarded readback confirms the requested byte. "
             "Undo is available.",
             bad_address(s.policy_byte(1))));
       },
       0},
      {"the write fails and nothing changed", true, nullptr,
       [&](const PolicySave& s) {
         return PolicyOutcome::not_confirmed(
             not_confirmed_text(stale_info(s), "Err(\"" + bad_address(s.policy_byte(1)) + "\")"));
       },
       4},
      {"the game rewrites the byte before the read-back", false,
       [](fixture::FakeProcess& p, const PolicySave& s) { p.put_u8(s.policy_byte(1), 4); },
       [&](const PolicySave& s) {
         return PolicyOutcome::not_confirmed(not_confirmed_text(stale_info(s), "Ok(())"));
       },
       4},
      {"another witness changes right after the write", false,
       [](fixture::FakeProcess& p, const PolicySave&) {
         p.put_u32(PolicySave::date_address(), (2027u << 16) | 201);
       },
       [](const PolicySave&) {
         return PolicyOutcome::not_confirmed(
             not_confirmed_text(stale_text("game date", PolicySave::date_address(), 0), "Ok(())"));
       },
       0},
      {"the read-back cannot read a witness", false,
       [](fixture::FakeProcess& p, const PolicySave& s) {
         // The team record is read before the write as well. The failure is set only after the
         // write call, so the first validation passes and the read-back is what meets it.
         p.fail_reads_at(s.manager_team(0), fixture::bad_address(), 1);
       },
       [](const PolicySave& s) {
         return PolicyOutcome::not_confirmed(not_confirmed_text(
             fmt::format("Cannot validate retained save record at 0x{0:X}: ReadProcessMemory at "
                         "0x{0:X}: Bad address (0x0000000E)",
                         s.manager_team(0)),
             "Ok(())"));
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PreviewedGame t;
    const PolicySave& save = t.save();
    if (c.write_fails) t.game.process().fail_writes_at(t.policy_byte());
    bool armed = false;
    if (c.after_write) {
      t.game.process().before_read = [&](fixture::FakeProcess& p, std::uint64_t, std::uint64_t,
                                         std::size_t) {
        // Reads before the write pass untouched. The first read after it makes the change, and the
        // flag keeps later reads from repeating it, so the change happens once and before the
        // read-back has seen anything.
        if (t.writes() == 0 || armed) return;
        armed = true;
        c.after_write(p, save);
      };
    }
    const PolicyOutcome outcome = t.apply();
    EXPECT_EQ(outcome, c.outcome(save));
    // True in every row, including those where the call failed: it says that a write was
    // attempted, not that it took effect.
    EXPECT_TRUE(outcome.written);
    EXPECT_EQ(t.writes(), 1u);
    // The hook refers to locals of this loop body and is taken off before the byte is inspected,
    // so the inspection cannot set off a change.
    t.game.process().before_read = nullptr;
    EXPECT_EQ(t.byte_now(), c.byte_after);
  }
}

TEST(PolicyApply, AnUndoConfirmedDespiteAWriteErrorOffersNoFurtherUndo) {
  PreviewedGame t;
  ASSERT_EQ(t.apply(), PolicyOutcome::confirmed(std::nullopt));
  // Set after the Apply, so only the Undo's write reports an error.
  t.game.process().fail_writes_at(t.policy_byte());
  // The failing write still lands, as a write that fails late can.
  bool armed = false;
  t.game.process().before_read = [&](fixture::FakeProcess& p, std::uint64_t, std::uint64_t,
                                     std::size_t) {
    // The Apply was write 1, so the hook waits for the count to reach 2, which is the Undo's own
    // write.
    if (t.writes() < 2 || armed) return;
    armed = true;
    p.put_u8(t.policy_byte(), 4);
  };
  const PolicyOutcome undone = t.undo();
  t.game.process().before_read = nullptr;
  // The end of the note depends on the direction. After an Apply it offers Undo; after an Undo it
  // says that the original byte is back.
  EXPECT_EQ(undone, PolicyOutcome::confirmed(fmt::format(
                        "Write API reported {}, but complete guarded readback confirms the "
                        "requested byte. The original policy byte is restored.",
                        bad_address(t.policy_byte()))));
  EXPECT_EQ(t.byte_now(), 4);
}

TEST(PolicyApply, TheWriteErrorIsEscapedInTheNotConfirmedText) {
  PreviewedGame t;
  t.game.process().fail_writes_at(t.policy_byte(), process::PlatformError{5, "say \"no\"\\\n"});
  const PolicyOutcome outcome = t.apply();
  EXPECT_EQ(outcome.kind(), PolicyOutcomeKind::NotConfirmed);
  EXPECT_EQ(
      text_of(outcome),
      not_confirmed_text(stale_text("club info", t.save().club_info(1), kPolicyOffset),
                         fmt::format("Err(\"WriteProcessMemory at 0x{:X}: say \\\"no\\\"\\\\\\n "
                                     "(0x00000005)\")",
                                     t.policy_byte())));
}

}  // namespace
}  // namespace velquor::club_policy
