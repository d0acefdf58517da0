// The rating, ability, number, money, choice and optional-byte editors' decisions, at the edges
// of their ranges, and their edits byte for byte.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "editors/numeric.hpp"
#include "money/money.hpp"

namespace velquor::editors {
namespace {

using fields::FieldDef;
using fields::FieldLocation;
using fields::ValueKind;

// An edit's address is this base plus the field's offset, as in kBase + 1 for a field at offset 1.
// It needs more than 32 bits, so an address cut to that width would fail the comparisons.
constexpr std::uint64_t kBase = 0x7f0000001000;

// Builds a field in the record itself. The key matters as well as the kind, because some keys have
// a width that differs from their kind's; the default key stands for an ordinary field.
FieldDef field(ValueKind kind, std::uint64_t offset, std::string_view label = "Finalização",
               std::uint16_t max = 0, std::string_view key = "p_x") {
  return FieldDef{FieldLocation::Own, kind, max, offset, {}, key, label,
                  fields::EntityKind::Player, fields::FieldSection::Technical};
}

// A byte shows as a fifth of its value, rounded to nearest: 97 gives 19.4 and shows 19, 98 gives
// 19.6 and shows 20. Near 255 the rounding must be done in a wider type; 254 + 2 in eight bits
// would wrap and show 0 instead of 51.
TEST(ScaledByte, MapsBytesToTheOneToTwentyScaleWithoutWrapping) {
  struct Case {
    std::uint8_t byte;
    std::uint32_t shown;
  };
  for (const auto c : {Case{0, 0}, Case{2, 0}, Case{3, 1}, Case{7, 1}, Case{8, 2}, Case{97, 19},
                       Case{98, 20}, Case{102, 20}, Case{103, 21}, Case{254, 51},
                       Case{255, 51}}) {
    EXPECT_EQ(scaled_shown(c.byte), c.shown) << int{c.byte};
  }
  // The stored byte is five times the rating minus 2, the lowest byte that shows that rating: 20
  // gives 98, while 97 still shows 19.
  EXPECT_EQ(scaled_stored(1), 3);
  EXPECT_EQ(scaled_stored(2), 8);
  EXPECT_EQ(scaled_stored(20), 98);
}

// Each case runs the show and the edit on the same byte, so what is offered for editing and what
// is accepted must agree.
TEST(RatingEditor, ShowsAndEditsAtTheEdgesOfItsRange) {
  struct Case {
    ValueKind kind;
    std::uint8_t byte;
    double result;
    std::optional<std::string> read_only;
    // The value the control starts from, which can differ from the number shown in the edit's
    // text: a stored 0 starts at 1 but is described as 0.
    double start;
    std::optional<std::uint8_t> stored;  // none: no edit
    std::string text;
  };
  // An edit is decided on the shown scale. A scaled byte of 100 already shows 20, so choosing 20
  // leaves it alone and does not rewrite it as 98. A byte showing more than 20 is read-only, and
  // infinity is dropped, not held at 20.
  const std::vector<Case> cases{
      {ValueKind::RawByte, 0, 1, {}, 1, 1, "Finalização: 0 → 1"},  // a shown 0 starts at 1
      {ValueKind::RawByte, 20, 20, {}, 20, {}, ""},
      {ValueKind::RawByte, 20, 25, {}, 20, {}, ""},                 // held at 20: no change
      {ValueKind::RawByte, 1, 0.4, {}, 1, {}, ""},                  // held at 1
      {ValueKind::RawByte, 10, 12.5, {}, 10, 13, "Finalização: 10 → 13"},  // nearest, halves up
      {ValueKind::RawByte, 10, 12.49, {}, 10, 12, "Finalização: 10 → 12"},
      {ValueKind::RawByte, 21, 5, "raw=21", 0, {}, ""},
      {ValueKind::ScaledByte, 0, 2, {}, 1, 8, "Finalização: 0 → 2"},
      {ValueKind::ScaledByte, 102, 19, {}, 20, 93, "Finalização: 20 → 19"},
      {ValueKind::ScaledByte, 100, 20, {}, 20, {}, ""},  // 100 shows 20 already
      {ValueKind::ScaledByte, 103, 5, "raw=103", 0, {}, ""},
      {ValueKind::ScaledByte, 254, 5, "raw=254", 0, {}, ""},
      {ValueKind::ScaledByte, 255, 5, "raw=255", 0, {}, ""},
      {ValueKind::RawByte, 10, std::nan(""), {}, 10, {}, ""},
      {ValueKind::RawByte, 10, std::numeric_limits<double>::infinity(), {}, 10, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int{c.byte} << " -> " << c.result);
    // The field sits between two different bytes, so a write that is too wide or one off shows up
    // in the image.
    Bytes image{0x11, c.byte, 0x22};
    const FieldDef def = field(c.kind, 1);
    const auto shown = rating_show(def, image, false);
    EXPECT_TRUE(shown.drawn);
    EXPECT_EQ(shown.read_only, c.read_only);
    // A read-only field has no meaningful starting value, so none is compared.
    if (!c.read_only) {
      EXPECT_EQ(shown.start, c.start);
    }
    // The edit is tried on read-only bytes too, since it has to refuse them by itself and not rely
    // on the control being hidden.
    const auto edit = rating_edit(def, image, kBase, c.result);
    ASSERT_EQ(edit.has_value(), c.stored.has_value());
    if (!edit) {
      // A refused edit must also leave the image alone, not just return nothing.
      EXPECT_EQ(image, (Bytes{0x11, c.byte, 0x22}));
      continue;
    }
    EXPECT_EQ(edit->old_bytes, Bytes{c.byte});
    EXPECT_EQ(edit->new_bytes, Bytes{*c.stored});
    EXPECT_EQ(image, (Bytes{0x11, *c.stored, 0x22}));
    EXPECT_EQ(edit->text, c.text);
    EXPECT_EQ(edit->address, kBase + 1);
    ASSERT_TRUE(edit->change);
    EXPECT_EQ(edit->change->label, "Finalização");
  }
}

// With the last argument true the limits are tighter: a shown 0 is read-only here, while the full
// editor starts it at 1. The text gives the stored byte, so a scaled 1 reads "r1" and not "r0".
TEST(RatingCell, ShowsBytesOutOfOneToTwentyAsRead) {
  Bytes image{0};
  EXPECT_EQ(rating_show(field(ValueKind::RawByte, 0), image, true).read_only, "r0");
  image[0] = 1;
  EXPECT_EQ(rating_show(field(ValueKind::ScaledByte, 0), image, true).read_only, "r1");  // shows 0
  image[0] = 21;
  EXPECT_EQ(rating_show(field(ValueKind::RawByte, 0), image, true).read_only, "r21");
}

// The limit is offset plus width against the image size. In four bytes, a 16-bit field fits at 2
// but not at 3, and a 32-bit one fits only at 0.
TEST(FieldPlacement, AFieldEndingOnTheLastByteIsDrawnOneFurtherIsNot) {
  const Bytes image(4, 0);
  EXPECT_TRUE(rating_show(field(ValueKind::RawByte, 3), image, false).drawn);
  EXPECT_FALSE(rating_show(field(ValueKind::RawByte, 4), image, false).drawn);
  EXPECT_TRUE(u16_show(field(ValueKind::U16, 2), image, 65535).drawn);
  EXPECT_FALSE(u16_show(field(ValueKind::U16, 3), image, 65535).drawn);
  EXPECT_TRUE(u32_money_show(field(ValueKind::U32, 0), image).drawn);
  EXPECT_FALSE(u32_money_show(field(ValueKind::U32, 1), image).drawn);
  // Offset 0 would fit, so the location alone must keep this field from being drawn.
  FieldDef absent = field(ValueKind::RawByte, 0);
  absent.location = FieldLocation::Absent;
  EXPECT_FALSE(rating_show(absent, image, false).drawn);
  // The edits apply the same placement rules as the shows, so a caller that skips the show still
  // cannot write outside the image.
  Bytes writable(4, 0);
  EXPECT_FALSE(rating_edit(absent, writable, kBase, 5));
  EXPECT_FALSE(u16_edit(field(ValueKind::U16, 3), writable, 65535, kBase, 5));
}

// The catalogue lists a 16-bit field, but values up to 200 fit in the low byte, so that byte alone
// is written. Both bytes are still read to decide whether the value may be edited.
TEST(AbilityEditor, EditsTheLowByteOfValuesUpToTwoHundredOnly) {
  const FieldDef ca = field(ValueKind::U16, 0, "Capacidade Atual (CA)");
  const FieldDef pa = field(ValueKind::U16, 2, "Capacidade Potencial (CP)");
  Bytes image{150, 0, 201, 0};
  EXPECT_FALSE(ability_show(ca, image).read_only);
  EXPECT_EQ(ability_show(pa, image).read_only, "r201");
  EXPECT_FALSE(ability_edit(pa, Ability::Potential, image, kBase, 180));
  // Taken alone, the low byte 44 would look like a valid ability. Reading both gives 44 + 256 =
  // 300, which is shown as it is and refused.
  image = {44, 1, 200, 0};  // 300: the second byte is not 0
  EXPECT_EQ(ability_show(ca, image).read_only, "r300");
  EXPECT_FALSE(ability_edit(ca, Ability::Current, image, kBase, 100));
  EXPECT_EQ(image, (Bytes{44, 1, 200, 0}));

  image = {150, 0, 200, 0};
  // 250 is held at 200, which is already stored, so there is nothing to change.
  EXPECT_FALSE(ability_edit(pa, Ability::Potential, image, kBase, 250));  // held at 200
  // A negative result is held at 0. The old and new bytes are one byte long even though the field
  // is two.
  const auto edit = ability_edit(ca, Ability::Current, image, kBase, -3);
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->old_bytes, Bytes{150});
  EXPECT_EQ(edit->new_bytes, Bytes{0});
  // The edit's text uses the short name CA, while the change keeps the field's full label.
  EXPECT_EQ(edit->text, "CA: 150 → 0");
  EXPECT_EQ(edit->change->label, "Capacidade Atual (CA)");
  EXPECT_EQ(edit->change->before, "150");
  EXPECT_EQ(edit->change->after, "0");
  EXPECT_EQ(edit->address, kBase);
  EXPECT_EQ(image, (Bytes{0, 0, 200, 0}));
  // The Potential argument selects the short name PA. This field starts at offset 2, and its
  // address shows it.
  const auto pa_edit = ability_edit(pa, Ability::Potential, image, kBase, 170);
  ASSERT_TRUE(pa_edit);
  EXPECT_EQ(pa_edit->text, "PA: 200 → 170");
  EXPECT_EQ(pa_edit->change->label, "Capacidade Potencial (CP)");
  EXPECT_EQ(pa_edit->address, kBase + 2);
}

// The maximum comes from the caller and is itself allowed: 19 can be edited, while 20 is shown raw
// and refused even when the new value would be valid.
TEST(U8MaxEditor, HoldsItsMaxAndShowsBytesAboveIt) {
  const FieldDef def = field(ValueKind::RawByte, 0, "Cor da Pele");
  Bytes image{20};
  EXPECT_EQ(u8_max_show(def, image, 19).read_only, "raw=20");
  EXPECT_FALSE(u8_max_edit(def, image, 19, kBase, 3));
  image = {19};
  EXPECT_FALSE(u8_max_show(def, image, 19).read_only);
  // 40 is held at 19, the value already stored, so no edit results.
  EXPECT_FALSE(u8_max_edit(def, image, 19, kBase, 40));
  const auto edit = u8_max_edit(def, image, 19, kBase, 0);
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->new_bytes, Bytes{0});
  EXPECT_EQ(edit->text, "Cor da Pele: 19 → 0");
}

// Two separate limits apply: the bound passed in, and the largest number the field's real width
// can hold.
TEST(U16Editor, RangeEdgesAndTheWidthOfTheWrite) {
  const FieldDef rep = field(ValueKind::BoundedU16, 1, "Reputação Atual", 10000);
  // 0x2711 is 10001, one above the bound, so the value is read-only and an edit to 5000 is
  // refused.
  Bytes image{0xEE, 0x11, 0x27, 0xEE};  // 10001
  EXPECT_EQ(u16_show(rep, image, 10000).read_only, "raw=10001");
  EXPECT_FALSE(u16_edit(rep, image, 10000, kBase, 5000));
  image = {0xEE, 0x10, 0x27, 0xEE};  // 10000
  // 12000 is held at 10000, which is the stored value, so no edit is made.
  EXPECT_FALSE(u16_edit(rep, image, 10000, kBase, 12000));
  auto edit = u16_edit(rep, image, 10000, kBase, 1500);
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->old_bytes, (Bytes{0x10, 0x27}));
  EXPECT_EQ(edit->new_bytes, (Bytes{0xDC, 0x05}));
  EXPECT_EQ(edit->text, "Reputação Atual: 10000 → 1500");  // plain decimals
  EXPECT_EQ(image, (Bytes{0xEE, 0xDC, 0x05, 0xEE}));

  // The gender is one byte at an odd offset: its neighbour is never written.
  const FieldDef gender = field(ValueKind::U16, 1, "Gênero", 0, "c_gender");
  image = {0xEE, 0x00, 0x77, 0xEE};
  // The editor's maximum is the smaller of the bound and what the width holds: one byte gives 255,
  // although the caller asks for 65535.
  EXPECT_EQ(u16_editor_max(gender, 65535), 255u);
  // 1000 is held at 255 and stored as the single byte 0xFF. Writing two bytes would overwrite the
  // 0x77 that follows.
  edit = u16_edit(gender, image, 65535, kBase, 1000);
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->old_bytes, Bytes{0x00});
  EXPECT_EQ(edit->new_bytes, Bytes{0xFF});
  EXPECT_EQ(image, (Bytes{0xEE, 0xFF, 0x77, 0xEE}));

  // A 32-bit identifier listed as 16-bit: all four bytes are read; one beyond 16 bits is shown,
  // never cut to its low half.
  const FieldDef uid = field(ValueKind::U16, 0, "UID", 0, "p_uid");
  image = {0x01, 0x00, 0x01, 0x00};  // 65537
  EXPECT_EQ(u16_show(uid, image, 65535).read_only, "raw=65537");
  // The low half alone is 1 and would pass as editable. Writing there would change the identifier
  // while dropping its upper part from view.
  EXPECT_FALSE(u16_edit(uid, image, 65535, kBase, 7));
  image = {0x07, 0x00, 0x00, 0x00};
  // The edit covers all four bytes, so the upper two are written as zeros and recorded in both the
  // old and the new value.
  edit = u16_edit(uid, image, 65535, kBase, 65535);
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->old_bytes, (Bytes{0x07, 0x00, 0x00, 0x00}));
  EXPECT_EQ(edit->new_bytes, (Bytes{0xFF, 0xFF, 0x00, 0x00}));
}

// The display currency is shared state outside the editor, so it is set first and put back at the
// end for the tests that follow.
TEST(U32MoneyEditor, SaturatesAndDescribesTheChangeInTheDisplayCurrency) {
  money::set_display_currency(money::Currency::Brl, 6.2161);
  const FieldDef wage = field(ValueKind::U32, 0, "Salário (semanal)");
  Bytes image{0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_FALSE(u32_money_edit(wage, image, kBase, 1e12));  // held at 4294967295
  image = {0xE8, 0x03, 0x00, 0x00};                        // 1000
  // The result is rounded to a whole number before the comparison, so 1000.4 is still 1000 and no
  // edit is made.
  EXPECT_FALSE(u32_money_edit(wage, image, kBase, 1000.4));
  auto edit = u32_money_edit(wage, image, kBase, -50);
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->new_bytes, (Bytes{0, 0, 0, 0}));
  // The text gives the stored numbers, while the change gives converted amounts: 1000 × 6.2161 is
  // 6216.1, shown as R$ 6.216.
  EXPECT_EQ(edit->text, "Salário (semanal): 1000 → 0");
  EXPECT_EQ(edit->change->before, "R$ 6.216/semana");
  EXPECT_EQ(edit->change->after, "R$ 0/semana");
  // The previous edit already wrote 0 into the image, so this one starts from 0. The result is
  // held at 4294967295 and does not wrap.
  edit = u32_money_edit(wage, image, kBase, 5e9);
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->new_bytes, (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(edit->text, "Salário (semanal): 0 → 4294967295");
  money::set_display_currency(money::Currency::Gbp, 1.0);
}

TEST(I32MoneyEditor, UnsetValuesAndItsLowestValue) {
  money::set_display_currency(money::Currency::Gbp, 1.0);
  // The flag says whether -1 may mean "not set". Without it -1 is just an invalid negative, and
  // with it -2 still is one.
  EXPECT_EQ(i32_money_read_only(-1, false), "raw=-1");
  EXPECT_EQ(i32_money_read_only(-2, true), "raw=-2");
  EXPECT_FALSE(i32_money_read_only(-1, true));
  EXPECT_FALSE(i32_money_edit("Valor", -1, kBase, false, 10));

  // This editor is given the value, not an image, and builds both byte runs from it: 2500 is
  // 0x09C4, and -1 is four 0xFF bytes.
  auto edit = i32_money_edit("Valor", 2500, kBase + 8, true, -1);
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->old_bytes, (Bytes{0xC4, 0x09, 0x00, 0x00}));
  EXPECT_EQ(edit->new_bytes, (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(edit->text, "Valor: £2.500 → Não definido");
  EXPECT_EQ(edit->change->after, "Não definido");
  EXPECT_EQ(edit->address, kBase + 8);
  // With no unset value the lowest result is 0, so -1 is held there and matches what is stored.
  EXPECT_FALSE(i32_money_edit("Valor", 0, kBase, false, -1));  // held at 0 without unset
  // 1e10 is held at 2147483647, the largest signed 32-bit value, whose top byte is 0x7F.
  edit = i32_money_edit("Valor", 0, kBase, false, 1e10);
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->new_bytes, (Bytes{0xFF, 0xFF, 0xFF, 0x7F}));
}

// The byte 7 matches no choice, so its code is shown and picking a valid choice is refused too.
TEST(ChoiceEditor, StoredBytesWithoutAChoiceAreShownNotEdited) {
  const std::vector<Choice> choices{{0, "Destro"}, {1, "Canhoto"}, {2, "Ambidestro"}};
  const FieldDef def = field(ValueKind::RawByte, 0, "Pé");
  Bytes image{7};
  EXPECT_EQ(choice_show(def, image, choices).read_only, "código 7");
  EXPECT_FALSE(choice_edit("Pé", image, def, choices, kBase, 1));
  image = {2};
  EXPECT_EQ(choice_show(def, image, choices).start, 2);
  // Picking the choice that is already stored makes no edit.
  EXPECT_FALSE(choice_edit("Pé", image, def, choices, kBase, 2));
  const auto edit = choice_edit("Pé", image, def, choices, kBase, 0);
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->text, "Pé: Ambidestro → Destro");
  EXPECT_EQ(edit->change->after, "Destro");
  EXPECT_EQ(image, Bytes{0});
}

// The byte 255 means none and the control shows it as 0. A result of 0 is stored as 255, which is
// why a stored 0 is not a valid number and is shown raw.
TEST(OptionalByteEditor, TheNoneByteAndTheRange) {
  const FieldDef shirt = field(ValueKind::RawByte, 0, "Número da Camisa");
  struct Case {
    std::uint8_t byte;
    double result;
    std::optional<std::string> read_only;
    std::optional<std::uint8_t> stored;
    std::string text;
  };
  // The result is rounded and held to 0 to 99 before it is turned into a byte: 0.4 becomes 0 and
  // so 255, 150 becomes 99, and 99.3 is 99 again and changes nothing.
  const std::vector<Case> cases{
      {255, 0, {}, {}, ""},  // none stays none
      {255, 1, {}, 1, "Número da Camisa: Nenhum → 1"},
      {255, 150, {}, 99, "Número da Camisa: Nenhum → 99"},
      {7, 0.4, {}, 255, "Número da Camisa: 7 → Nenhum"},
      {7, -5, {}, 255, "Número da Camisa: 7 → Nenhum"},
      {99, 99.3, {}, {}, ""},
      {0, 5, "raw=0", {}, ""},
      {100, 5, "raw=100", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int{c.byte});
    Bytes image{c.byte};
    const auto shown = optional_u8_show(shirt, image, 99, 255);
    EXPECT_EQ(shown.read_only, c.read_only);
    // None has to appear as 0, because a control running from 0 to 99 has no place for 255.
    if (c.byte == 255) {
      EXPECT_EQ(shown.start, 0);
    }
    const auto edit = optional_u8_edit("Número da Camisa", image, shirt, kBase, 99, 255, c.result);
    ASSERT_EQ(edit.has_value(), c.stored.has_value());
    if (!edit) continue;
    EXPECT_EQ(edit->old_bytes, Bytes{c.byte});
    EXPECT_EQ(edit->new_bytes, Bytes{*c.stored});
    EXPECT_EQ(edit->text, c.text);
  }
}

}  // namespace
}  // namespace velquor::editors
