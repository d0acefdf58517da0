// The layout scan on patched builds in the in-memory fake.

#include "layout_scan/layout_scan.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "fixture/fake_process.hpp"
#include "layout_scan/scan_save.hpp"

namespace velquor::layout_scan {
namespace {

using fixture::FakeProcessApi;
using process::GameRelease;

// The expected addresses come from the builder that laid out the fake save, so none is written by
// hand and a changed spec needs no edit here. The notes are printed for reading only and are not
// compared.
TEST(LayoutScan, Fm27PatchedBuild) {
  const auto save = fixture::scan::build_scan_save(fixture::scan::patched_spec(GameRelease::Fm27));
  FakeProcessApi api;
  process::AttachedGame game = fixture::scan::attach_fake_scan(api, save);
  const auto result = scan_layout(game);
  ASSERT_TRUE(result.has_value()) << result.error();
  for (const auto& n : result->notes) fmt::print("{}\n", n);
  EXPECT_EQ(result->addresses, save.builder->addresses());
}

}  // namespace
}  // namespace velquor::layout_scan
