// Every editor kind that `field_editor` picks, drawn from the real catalogues of the three
// releases and driven by typing: the edit has the field's own width, at the field's address.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "editor_bench.hpp"
#include "editors/dispatch.hpp"
#include "editors/field_bytes.hpp"
#include "editors_ui/field_editors.hpp"
#include "money/money.hpp"

namespace velquor::editors_ui {
namespace {

using fields::FieldDef;
using fields::FieldLocation;
using fields::ValueKind;
using testing::EditorBench;

// Each expected address is this plus the field's offset in its catalogue, or plus the year word's
// offset for a date.
constexpr std::uint64_t kBase = 0x5a0000;

// The name is used only to label a failure with its release; the schema pointer supplies the
// fields.
struct Release {
  const char* name;
  const fields::ReleaseSchema* schema;
};
const std::array kReleases{Release{"FM24", &fields::fm24_schema()},
                           Release{"FM26", &fields::fm26_schema()},
                           Release{"FM27", &fields::fm27_schema()}};

// The first field of each kind with an editor, then the fields whose width is not their kind's.
std::vector<const FieldDef*> fields_to_drive(const fields::ReleaseSchema& schema) {
  // The pointers refer to entries inside the schema's own catalogue, so nothing is copied and they
  // stay usable after the function returns.
  std::vector<const FieldDef*> picked;
  // Lists are searched in order from 0, and the search for a kind ends at its first present field.
  // A kind that a release does not have is skipped without complaint here; the end of the test
  // checks that none went undriven.
  for (const ValueKind kind : {ValueKind::RawByte, ValueKind::ScaledByte, ValueKind::U16,
                               ValueKind::BoundedU16, ValueKind::U32, ValueKind::Date}) {
    for (std::uint8_t list = 0; list < 4 && picked.size() < 10; ++list) {
      const auto all = editors::catalogue_list(schema, list);
      const auto it = std::find_if(all.begin(), all.end(), [&](const FieldDef& def) {
        return def.kind == kind && def.location != FieldLocation::Absent;
      });
      if (it != all.end()) {
        picked.push_back(&*it);
        break;
      }
    }
  }
  // These are added by key because their width can differ from what the kind suggests. One of them
  // may already have been picked above, which does no harm, as each field is driven on a fresh
  // image.
  for (const char* key : {"p_uid", "c_gender", "c_balance", "c_transfer_budget"}) {
    const FieldDef* def = fields::find_field(schema, key);
    if (def != nullptr && def->location != FieldLocation::Absent) picked.push_back(def);
  }
  return picked;
}

// Writes the value little-endian without any range check, so the image must already reach offset
// plus width.
void put(Bytes& image, std::uint64_t offset, std::uint32_t value, std::size_t width) {
  const Bytes bytes = editors::value_bytes(value, width);
  std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Each field goes through the whole path: a stored value is placed, the field is drawn, a number
// is typed, and the resulting edit and image are compared with values worked out beforehand.
TEST(FieldEditorOnCatalogues, EveryEditorKindOfEveryReleaseEditsItsOwnBytes) {
  // Sets the shared currency so that no rate left by another test plays a part. At a rate of 1 an
  // amount and its stored number are equal.
  money::set_display_currency(money::Currency::Gbp, 1.0);
  std::vector<ValueKind> kinds_seen;
  for (const auto& release : kReleases) {
    for (const FieldDef* def : fields_to_drive(*release.schema)) {
      SCOPED_TRACE(::testing::Message() << release.name << " " << def->key);
      kinds_seen.push_back(def->kind);
      // The real width is asked for and not derived from the kind, as the two differ for some
      // fields.
      const std::size_t width = editors::field_width(*def);
      // Sized to the field plus three spare bytes. The 0xEE filling makes a write before or after
      // the field visible.
      Bytes image(def->offset + width + 3, 0xEE);
      // Stored values, what is typed, and what must be stored after.
      std::uint32_t stored = 7, expected = 0;
      std::string typed;
      std::size_t widget = 0;
      std::uint64_t offset = def->offset;
      switch (def->kind) {
        case ValueKind::RawByte: stored = 5; typed = "12"; expected = 12; break;
        // 23 shows as 5, and a typed 12 is stored as 12 × 5 - 2 = 58.
        case ValueKind::ScaledByte: stored = 23; typed = "12"; expected = 58; break;
        case ValueKind::U16:
        case ValueKind::BoundedU16:
          typed = "300";
          // 300 is chosen to exceed one byte: a one-byte field such as c_gender must end at 255,
          // while a wider field whose bound allows it stores 300.
          expected = std::min<std::uint32_t>(
              300, editors::u16_editor_max(*def, editors::u16_bound(*def)));
          break;
        case ValueKind::U32: stored = 1000; typed = "2500"; expected = 2500; break;
        case ValueKind::Date:
          // A day in January keeps its number in both leap and common years, so going from 2000 to
          // 2001 gives one edit, not two.
          put(image, def->offset, 10, 2);  // 10 January 2000: only the year word changes
          stored = 2000;
          typed = "2001";
          expected = 2001;
          // The year is the third widget of the row, after day and month, and its word lies two
          // bytes past the field's offset.
          widget = 2;
          offset = def->offset + 2;
          break;
        default: FAIL();
      }
      // A date field is four bytes wide, but its year edit covers just one of the two words.
      const std::size_t written = def->kind == ValueKind::Date ? 2 : width;
      put(image, offset, stored, written);
      // The expected image is built before anything is drawn, because the editor changes the real
      // one in place.
      Bytes after = image;
      put(after, offset, expected, written);

      // The callback draws the field and passes on the edits it returns; the bench gathers them
      // for the checks below. The image is captured by reference so the edit lands in the one
      // compared afterwards.
      EditorBench bench([&](auto& out) {
        for (auto& e : field_editor(bench.store, *def, image, kBase)) out.push_back(e);
      });
      const auto widgets = bench.widgets_on_first_row();
      // Stops the test before the index below can run past the widgets found.
      ASSERT_GT(widgets.size(), widget);
      bench.type_into(widgets[widget], typed);
      // Typing several digits must end in one edit, from the value stored at the start to the
      // final one, with no edits for the numbers in between.
      ASSERT_EQ(bench.edits.size(), 1u);
      EXPECT_EQ(bench.edits[0].old_bytes, editors::value_bytes(stored, written));
      EXPECT_EQ(bench.edits[0].new_bytes, editors::value_bytes(expected, written));
      EXPECT_EQ(bench.edits[0].address, kBase + offset);
      EXPECT_EQ(image, after) << "nothing but the field's bytes changes";
      ASSERT_TRUE(bench.edits[0].change);
    }
  }
  // Guards against a kind going untested because no catalogue offered a field of it; without this
  // the loops above would pass silently.
  for (const ValueKind kind : {ValueKind::RawByte, ValueKind::ScaledByte, ValueKind::U16,
                               ValueKind::BoundedU16, ValueKind::U32, ValueKind::Date}) {
    EXPECT_NE(std::find(kinds_seen.begin(), kinds_seen.end(), kind), kinds_seen.end())
        << static_cast<int>(kind);
  }
}

// The fields are picked by editor_kind and then given to field_editor, so the two must agree on
// which fields have no editor.
TEST(FieldEditorOnCatalogues, KindsWithoutAnEditorAndAbsentFieldsDrawNothing) {
  for (const auto& release : kReleases) {
    SCOPED_TRACE(release.name);
    std::vector<const FieldDef*> silent;
    for (std::uint8_t list = 0; list < 4; ++list) {
      for (const FieldDef& def : editors::catalogue_list(*release.schema, list)) {
        if (editors::editor_kind(def) == editors::EditorKind::None) silent.push_back(&def);
      }
    }
    // With no such field in a release the checks below would pass without testing anything.
    ASSERT_FALSE(silent.empty());
    Bytes image(4096, 3);
    // Drawing a row moves the cursor down, so its height is taken before and after all the silent
    // fields; even an empty row would make the two differ.
    float before = 0, after = 0;
    EditorBench bench([&](auto& out) {
      before = ImGui::GetCursorScreenPos().y;
      for (const FieldDef* def : silent) {
        for (auto& e : field_editor(bench.store, *def, image, kBase)) out.push_back(e);
      }
      after = ImGui::GetCursorScreenPos().y;
    });
    EXPECT_EQ(before, after);  // not one row
    // The unchanged cursor alone does not prove that no widget was placed, so the area is searched
    // for widgets as well.
    EXPECT_TRUE(bench.widgets_along({170, 0}, {170, 300}, 4).empty());
    EXPECT_TRUE(bench.edits.empty());
  }
}

}  // namespace
}  // namespace velquor::editors_ui
