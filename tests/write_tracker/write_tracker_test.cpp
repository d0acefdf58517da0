// The write tracker: each write gets the next identifier, the bytes the worker must find and write
// follow the direction of the write, and the write waits in the tracker for its outcome.

#include "write_tracker/write_tracker.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace velquor::write_tracker {
namespace {

// Equal arguments give equal writes, so a test can check the tracked copy against a second call.
// The policy guard is left for the caller to set.
MemoryWrite one_byte_write(std::uint8_t before, std::uint8_t after) {
  MemoryWrite write;
  write.description = "Moral: 4 → 0";
  write.old_bytes = {before};
  write.new_bytes = {after};
  write.address = 0x20000010;
  return write;
}

TEST(WriteTracker, ApplyExpectsTheOldBytesAndUndoTheNewOnes) {
  struct Case {
    bool is_undo;
    Bytes expected;
    Bytes data;
  };
  // For a write from 4 to 0, applying must find 4 and write 0, while undoing must find 0 and write
  // 4 back.
  const Case cases[] = {{false, {4}, {0}}, {true, {0}, {4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.is_undo);
    // A new tracker for each case makes both directions start at identifier 1.
    WriteTracker tracker;
    const SubmittedWrite sent = register_write(tracker, one_byte_write(4, 0), c.is_undo);
    EXPECT_EQ(sent.expected, c.expected);
    EXPECT_EQ(sent.data, c.data);
    EXPECT_EQ(sent.address, 0x20000010u);
    EXPECT_EQ(sent.write_id, 1u);
    ASSERT_TRUE(tracker.writes.contains(1));
    EXPECT_EQ(tracker.writes.at(1).is_undo, c.is_undo);
    // The tracked write keeps its old and new bytes unswapped even for an undo; only is_undo
    // records the direction.
    EXPECT_EQ(tracker.writes.at(1).write, one_byte_write(4, 0));
  }
}

TEST(WriteTracker, IdentifiersFollowTheLastOneAndTheGuardTravelsAlong) {
  WriteTracker tracker;
  // With 41 as the last identifier, the two writes must get 42 and 43.
  tracker.last_write_id = 41;
  MemoryWrite guarded = one_byte_write(1, 2);
  guarded.policy_guard = club_policy::PolicyGuard{};
  guarded.policy_guard->pid = 77;
  const SubmittedWrite first = register_write(tracker, guarded, false);
  const SubmittedWrite second = register_write(tracker, one_byte_write(3, 4), false);
  EXPECT_EQ(first.write_id, 42u);
  EXPECT_EQ(second.write_id, 43u);
  EXPECT_EQ(tracker.last_write_id, 43u);
  // Stops the test here if the guard was lost, before the next line dereferences it.
  ASSERT_TRUE(first.policy_guard.has_value());
  EXPECT_EQ(first.policy_guard->pid, 77u);
  // A guard belongs to its own write and must not carry over to the next one.
  EXPECT_FALSE(second.policy_guard.has_value());
  EXPECT_EQ(tracker.writes.size(), 2u);
}

TEST(WriteTrackerDeathTest, RegisteringPastTheLastIdentifierStopsTheProgram) {
  WriteTracker tracker;
  tracker.last_write_id = std::numeric_limits<WriteId>::max();
  EXPECT_DEATH(register_write(tracker, one_byte_write(1, 2), false), "write ID exhausted");
}

}  // namespace
}  // namespace velquor::write_tracker
