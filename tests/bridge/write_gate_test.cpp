// The write gate on the in-memory fake: each refusal in its order with its text, the range check
// at its edges, the re-read that refuses changed bytes (nothing written), the confirmed plain
// write, a failed write reported as possibly written, and policy writes handed to the trial.

#include "bridge/write_gate.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "bridge/save_gate.hpp"
#include "club_policy/policy_apply.hpp"
#include "fixture/fake_process.hpp"
#include "fixture/save_builder.hpp"
#include "game_identity/builds.hpp"
#include "process/memory.hpp"

namespace velquor::bridge {
namespace {

using write_tracker::SubmittedWrite;

// Runs hand-built writes through run_write_gate against a fake process, then checks both the reply
// and the bytes or write log of that process. The fixture lays out a save, attaches to it and
// takes a probe as the accepted baseline. state() and plain() or guarded() then supply the two
// arguments of a gate call. A refusal or a failed write comes back as WriteResult, told apart by
// its written flag, while a confirmed plain write comes back as PolicyWriteResult.
constexpr std::uint32_t kPid = 4242;

// The values are spaced 0x100 apart: pointers(3, 0x300000000) gives 0x300000000, 0x300000100 and
// 0x300000200. Different starting values keep the human, staff and club arrays from sharing a
// pointer.
std::vector<std::uint64_t> pointers(std::uint64_t count, std::uint64_t first) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t i = 0; i < count; ++i) out.push_back(first + 0x100 * i);
  return out;
}

// A plausible save on the fake (arrays of pointers, no records behind them: the gate only probes
// the arrays) and a 16-byte block the writes aim at.
class WriteGate : public ::testing::Test {
 public:
  // The order matters: the arrays and the block are placed before the fake is attached, and the
  // probe needs the attached game.
  WriteGate() : save_(*game_identity::recorded_build_named("FM27_STEAM")) {
    save_.set_humans(pointers(1'000, 0x300000000));
    save_.set_staff(pointers(1'000, 0x310000000));
    clubs_ = save_.set_clubs(pointers(100, 0x320000000)).begin;
    target_ = save_.add(Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    game_.emplace(save_.attach_fake(api_, kPid));
    accepted_ = probe_save(*game_);
  }

  fixture::FakeProcess& process() { return api_.process(kPid); }

  // The state points into the fixture instead of copying it, so a test that changes game_ or
  // resets accepted_ affects the next gate call. The 7 must match the one passed to
  // apply_policy_byte in the policy test, which compares the two outcomes.
  WriteGateState state(bool policy_writes_enabled = false) const {
    return WriteGateState{&*game_, &accepted_, 7, policy_writes_enabled};
  }

  // Address 0 stands for target_, so this helper cannot build a write to address 0. The id 31 is
  // the default that refusal() and expect_confirmed() look for.
  SubmittedWrite plain(Bytes expected, Bytes data, std::uint64_t address = 0) const {
    return SubmittedWrite{std::move(expected), std::move(data), std::nullopt, 31,
                          address == 0 ? target_ : address};
  }

  // The expected byte 1 matches the first byte of the block, so stale memory is not what gets this
  // write refused.
  SubmittedWrite guarded() const {
    SubmittedWrite w = plain({1}, {2});
    w.policy_guard = club_policy::PolicyGuard{};
    return w;
  }

  fixture::SaveBuilder save_;
  fixture::FakeProcessApi api_;
  std::uint64_t clubs_ = 0;
  std::uint64_t target_ = 0;
  // Optional because the game can be attached only once the constructor body has filled the save.
  std::optional<game_identity::AttachedGame> game_;
  std::optional<SaveProbe> accepted_;
};

// The refusal text of a WriteResult that says nothing was written; a failure otherwise.
std::string refusal(const Reply& reply, write_tracker::WriteId id = 31) {
  const auto* r = std::get_if<Reply::WriteResult>(&reply.value);
  // ASSERT_NE would not compile here, since gtest's fatal assertions need a function returning
  // void. The failure is recorded by hand and an empty text returned.
  if (r == nullptr) {
    ADD_FAILURE() << "not a WriteResult";
    return {};
  }
  EXPECT_EQ(r->write_id, id);
  EXPECT_FALSE(r->written);
  return r->message;
}

// A failed ASSERT_NE leaves this helper, not the calling test, which carries on with its next
// check.
void expect_confirmed(const Reply& reply, write_tracker::WriteId id = 31) {
  const auto* r = std::get_if<Reply::PolicyWriteResult>(&reply.value);
  ASSERT_NE(r, nullptr) << "not a PolicyWriteResult";
  EXPECT_EQ(r->write_id, id);
  EXPECT_EQ(r->note, std::nullopt);
}

TEST_F(WriteGate, APlainWriteIsCarriedOutAndConfirmedWithoutANote) {
  // Starts two bytes into the block, where 3 and 4 are stored, so the peek also shows that the
  // neighbours 1, 2 and 5 stay untouched.
  expect_confirmed(run_write_gate(state(), plain({3, 4}, {0xAA, 0xBB}, target_ + 2)));
  EXPECT_EQ(process().peek(target_, 5), (Bytes{1, 2, 0xAA, 0xBB, 5}));
}

TEST_F(WriteGate, WithoutASessionEveryWriteIsRefused) {
  WriteGateState none = state();
  none.session = nullptr;
  EXPECT_EQ(refusal(run_write_gate(none, plain({1}, {2}))), kWriteNoSession);
  // state() leaves policy writes disabled, yet the answer is the missing session: that check comes
  // before the policy one.
  EXPECT_EQ(refusal(run_write_gate(none, guarded())), kWriteNoSession);
  EXPECT_TRUE(process().writes().empty());
}

TEST_F(WriteGate, AMapFoundByScanningRefusesEveryWriteAndRecordedOnesPass) {
  using game_identity::BuildRecognition;
  using game_identity::DetectionQuality;
  struct Case {
    BuildRecognition recognition;
    bool refused;
  };
  const Case cases[] = {
      {BuildRecognition::detected(DetectionQuality::Complete), true},
      {BuildRecognition::detected(DetectionQuality::Partial), true},
      {BuildRecognition::detected(DetectionQuality::MatchesRecorded), false},
      {BuildRecognition::recorded(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(game_identity::build_recognition_debug(c.recognition));
    game_->build.recognition = c.recognition;
    // Read afresh for each case because a confirmed write changes the byte: the third case takes
    // it from 1 to 2, the fourth from 2 to 3. A fixed expected value would fail the re-read in the
    // fourth.
    const Bytes now = process().peek(target_, 1);
    const Reply plain_reply =
        run_write_gate(state(true), plain(now, {static_cast<std::uint8_t>(now[0] + 1)}));
    if (c.refused) {
      EXPECT_EQ(refusal(plain_reply), kWriteScannedMap);
      EXPECT_EQ(refusal(run_write_gate(state(true), guarded())), kWriteScannedMap);
    } else {
      expect_confirmed(plain_reply);
    }
  }
  // One write for each of the two accepted recognitions; the refused ones add none.
  EXPECT_EQ(process().writes().size(), 2u);
}

TEST_F(WriteGate, ASaveThatIsNotConfirmedNowIsRefused) {
  struct Case {
    const char* label;
    // Lambdas without captures convert to this plain function pointer, so the fixture arrives as
    // an argument. Its members are public because a test class derived from WriteGate may not
    // reach protected ones through a WriteGate&.
    void (*change)(WriteGate&);
  };
  const Case cases[] = {
      {"no save accepted", [](WriteGate& t) { t.accepted_.reset(); }},
      // Replaced in the game since the last poll: the fresh probe sees other clubs.
      {"a replaced save", [](WriteGate& t) { t.process().put_u64(t.clubs_, 0x330000000); }},
      {"an unloaded save",
       [](WriteGate& t) {
         const auto& map = t.save_.addresses();
         t.process().put_u64(t.save_.module_base() + map.rva_humans_data, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WriteGate& t = *this;
    c.change(t);
    EXPECT_EQ(refusal(run_write_gate(state(true), plain({1}, {2}))), kWriteSaveNotReady);
    EXPECT_EQ(refusal(run_write_gate(state(true), guarded())), kWriteSaveNotReady);
  }
  EXPECT_TRUE(process().writes().empty());
}

TEST_F(WriteGate, APolicyWriteGoesToTheTrialOnlyWhenPolicyWritesAreEnabled) {
  // Disabled: refused whatever the guard holds.
  EXPECT_EQ(refusal(run_write_gate(state(false), guarded())), kWritePolicyDisabled);
  // Enabled: the trial's own outcome, unchanged (this guard fails the trial's support gate).
  const SubmittedWrite w = guarded();
  // The trial is called directly with the same write and session number to get the expected
  // outcome, so its wording is not repeated here. The empty write log at the end covers both
  // calls.
  const club_policy::PolicyOutcome direct =
      club_policy::apply_policy_byte(*w.policy_guard, *game_, 7, w.address, w.expected, w.data);
  ASSERT_FALSE(direct.result.has_value());
  const Reply r = run_write_gate(state(true), w);
  const auto* result = std::get_if<Reply::WriteResult>(&r.value);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->write_id, 31u);
  EXPECT_EQ(result->message, direct.result.error());
  EXPECT_EQ(result->written, direct.written);
  EXPECT_TRUE(process().writes().empty());
}

TEST_F(WriteGate, ExpectedAndDataMustHaveOneNonZeroLength) {
  // Equal lengths are not enough: two empty byte strings are refused as well.
  EXPECT_EQ(refusal(run_write_gate(state(), plain({}, {}))), kWriteBadSizes);
  // The four expected bytes match the block, so only the differing lengths can cause the refusal.
  EXPECT_EQ(refusal(run_write_gate(state(), plain({1, 2, 3, 4}, {9, 9}))), kWriteBadSizes);
  EXPECT_EQ(refusal(run_write_gate(state(), plain({1}, {}))), kWriteBadSizes);
  EXPECT_TRUE(process().writes().empty());
}

TEST(WritableRange, FirstAndLastByteInUserSpaceWithoutOverflow) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    std::uint64_t address;
    std::uint64_t length;
    bool ok;
  };
  // The first byte must lie above 0x10000 and the last, address + length - 1, below
  // 0x7FFFFFFFFFFF. {0x10000, 2} fails on its first byte although its last is 0x10001. For kMax
  // and kMax - 1 with length 2, address + length wraps to 1 and 0, so a plain comparison of that
  // sum would let them through. Length 0 has no last byte and is refused.
  const Case cases[] = {
      {0x7FFFFFFFFFFD, 2, true},  // its last byte is 0x7FFFFFFFFFFE
      {0x7FFFFFFFFFFE, 1, true}, {0x7FFFFFFFFFFE, 2, false}, {0x10000, 1, false},
      {0x10001, 1, true},        {0x10000, 2, false},        {kMax, 2, false},
      {kMax - 1, 2, false},      {0x10001, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("0x{:X} + {}", c.address, c.length));
    EXPECT_EQ(is_writable_range(c.address, c.length), c.ok);
  }
}

TEST_F(WriteGate, AnInvalidRangeIsRefused) {
  // With two bytes, the first address is too low, the second ends at 0x7FFFFFFFFFFF and the third
  // wraps. The reply is the range text rather than a read error, so the range is checked before
  // memory is read.
  for (const std::uint64_t address : {0x10000ull, 0x7FFFFFFFFFFEull, ~0ull}) {
    SCOPED_TRACE(address);
    EXPECT_EQ(refusal(run_write_gate(state(), plain({1, 2}, {3, 4}, address))), kWriteBadRange);
  }
  // At the last address that passes, the re-read decides (nothing is mapped there).
  const Reply edge = run_write_gate(state(), plain({1, 2}, {3, 4}, 0x7FFFFFFFFFFD));
  // Only the prefix is compared, because the read's own error text follows the colon.
  EXPECT_TRUE(refusal(edge).starts_with(std::string(kWriteMemoryChanged) + ": "));
  EXPECT_TRUE(process().writes().empty());
}

TEST_F(WriteGate, BytesTheGameChangedSinceTheyWereReadAreNotOverwritten) {
  process().put_u8(target_ + 1, 0x77);  // the game moved on
  // Memory holds 1, 0x77 against the expected 1, 2. One differing byte refuses the whole write,
  // and the text has no suffix because the read itself succeeded.
  EXPECT_EQ(refusal(run_write_gate(state(), plain({1, 2}, {8, 9}))), kWriteMemoryChanged);
  EXPECT_TRUE(process().writes().empty());
  EXPECT_EQ(process().peek(target_, 2), (Bytes{1, 0x77}));
}

TEST_F(WriteGate, AFailedReReadIsRefusedWithItsText) {
  process().fail_reads_at(target_ + 3);
  const std::string text = refusal(run_write_gate(state(), plain({1, 2, 3, 4}, {5, 6, 7, 8})));
  // Repeats the gate's read to obtain its error text, which works only while the fault set on the
  // fourth byte persists; the ASSERT checks that.
  const auto read = process::read_memory(game_->process, target_, 4);
  ASSERT_FALSE(read);
  EXPECT_EQ(text, fmt::format("{}: {}", kWriteMemoryChanged, read.error()));
  EXPECT_TRUE(process().writes().empty());
}

TEST_F(WriteGate, AFailedWriteMayHaveWrittenAndSaysSo) {
  process().stop_writes_at(target_ + 1);  // the first byte reaches memory
  const Reply r = run_write_gate(state(), plain({1, 2}, {8, 9}));
  // refusal() cannot be used here, as it expects written to be false. One of two bytes arrived,
  // leaving 8, 2 in memory, so the reply must not claim that nothing changed.
  const auto* result = std::get_if<Reply::WriteResult>(&r.value);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->write_id, 31u);
  EXPECT_TRUE(result->written);
  EXPECT_EQ(result->message, fmt::format("Short write at 0x{:X}: 1/2 bytes", target_));
  EXPECT_EQ(process().peek(target_, 2), (Bytes{8, 2}));
}

}  // namespace
}  // namespace velquor::bridge
