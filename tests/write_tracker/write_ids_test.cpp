// Write identifiers: handed out from 1 upward, never wrapping.

#include "write_tracker/write_ids.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace velquor::write_tracker {
namespace {

constexpr WriteId kMax = std::numeric_limits<WriteId>::max();

TEST(WriteIds, TheNextIdentifierStopsShortOfWrapping) {
  struct Case {
    WriteId last;
    std::optional<WriteId> next;
  };
  // Zero stands for no write issued yet, so its successor is 1. The maximum itself can still be
  // reached from kMax - 1; only kMax has no successor, given as nullopt instead of a wrap to 0.
  const Case cases[] = {{0, 1}, {1, 2}, {41, 42}, {kMax - 1, kMax}, {kMax, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    EXPECT_EQ(next_write_id(c.last), c.next);
  }
}

TEST(WriteIds, IssuingStoresTheIdentifierHandedOut) {
  WriteId last = 0;
  EXPECT_EQ(issue_write_id(last), 1u);
  EXPECT_EQ(issue_write_id(last), 2u);
  EXPECT_EQ(last, 2u);
  last = kMax - 1;
  EXPECT_EQ(issue_write_id(last), kMax);
}

// EXPECT_DEATH makes the call in a child process and matches the text against its stderr.
TEST(WriteIdsDeathTest, IssuingPastTheMaximumStopsTheProgram) {
  WriteId last = kMax;
  EXPECT_DEATH(issue_write_id(last), "write ID exhausted");
}

}  // namespace
}  // namespace velquor::write_tracker
