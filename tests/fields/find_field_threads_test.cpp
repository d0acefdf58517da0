// The key indexes are built on first use; two threads asking at the same moment, before anything
// else in this process has asked, must both get the definitions of the one index. This file holds
// only this test so that its calls are the first of the process.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "fields/schema.hpp"

namespace velquor::fields {
namespace {

std::vector<const FieldDef*> look_up_all(const std::atomic<bool>& go) {
  while (!go.load(std::memory_order_acquire)) {
  }
  std::vector<const FieldDef*> found;
  for (const ReleaseSchema* s : {&fm27_schema(), &fm26_schema(), &fm24_schema()}) {
    for (auto list : {s->player_fields, s->staff_fields, s->club_fields, s->stadium_fields}) {
      for (const FieldDef& def : list) found.push_back(find_field(*s, def.key));
    }
  }
  return found;
}

TEST(FindFieldThreads, ConcurrentFirstCallsAgree) {
  // The schema objects themselves are static too; touch them first so that only the index
  // construction races.
  const std::array<const ReleaseSchema*, 3> schemas{&fm27_schema(), &fm26_schema(),
                                                    &fm24_schema()};
  std::vector<const FieldDef*> expected;
  for (const ReleaseSchema* s : schemas) {
    for (auto list : {s->player_fields, s->staff_fields, s->club_fields, s->stadium_fields}) {
      for (const FieldDef& def : list) expected.push_back(&def);
    }
  }

  std::atomic<bool> go{false};
  std::vector<const FieldDef*> a;
  std::vector<const FieldDef*> b;
  std::thread ta([&] { a = look_up_all(go); });
  std::thread tb([&] { b = look_up_all(go); });
  go.store(true, std::memory_order_release);
  ta.join();
  tb.join();
  EXPECT_EQ(a, expected);
  EXPECT_EQ(b, expected);
}

}  // namespace
}  // namespace velquor::fields
