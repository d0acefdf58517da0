// The words of a change: values turned into text by one rule, groups told apart by all four texts.

#include "edit_history/change_description.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

// A value with a display form, as a name or a money text would be.
struct ShownName {
  std::string text;
};

}  // namespace

// Inheriting from the string_view formatter brings its parse() along, so string format specs work
// for ShownName too. The specialization has to come before the first describe_change_display call
// that formats a ShownName, because a template cannot be specialized after it has been implicitly
// instantiated.
template <>
struct fmt::formatter<ShownName> : fmt::formatter<std::string_view> {
  auto format(const ShownName& name, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(name.text, ctx);
  }
};

namespace velquor::edit_history {
namespace {

TEST(ChangeDescription, ValuesBecomeTheirFixedTexts) {
  struct Case {
    ChangeDescription got;
    std::string before;
    std::string after;
  };
  // The number rows sit on the edges of their types. Small values such as 0, 7 and std::uint8_t{3}
  // also catch a byte printed as a character instead of as digits. The last row mixes a string
  // with a byte, so the two sides need not share a type.
  const Case cases[] = {
      {describe_change_u8("Moral", 0, 255), "0", "255"},
      {describe_change_u8_str("Moral", 7, 10), "7", "10"},
      {describe_change_u16_str("Capacidade", 0, 65535), "0", "65535"},
      {describe_change_i32_u16("Ano", -1, 2027), "-1", "2027"},
      {describe_change_i32_u16("Ano", std::numeric_limits<std::int32_t>::min(), 1),
       "-2147483648", "1"},
      {describe_change_bool("Cláusula", true, false), "true", "false"},
      {describe_change_display("Nome", ShownName{"José"}, ShownName{"João Ção"}), "José",
       "João Ção"},
      {describe_change_strs("Política de ofertas Meio Período", "Só ofertas Sem Contrato",
                            "Ofertas Meio Período e Sem Contrato"),
       "Só ofertas Sem Contrato", "Ofertas Meio Período e Sem Contrato"},
      {describe_change_text("Salário", "R$ 1.000", ""), "R$ 1.000", ""},
      {describe_change("Misto", std::string("antes"), std::uint8_t{3}), "antes", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.got.label);
    EXPECT_EQ(c.got.before, c.before);
    EXPECT_EQ(c.got.after, c.after);
    // A description never carries a group, whatever it was made from.
    EXPECT_FALSE(c.got.group.has_value());
  }
  // The loop uses the label only to name a failing row, so its content is checked here.
  EXPECT_EQ(describe_change_u8("Moral", 1, 2).label, "Moral");
}

TEST(ActionGroup, GroupsAreEqualOnlyWhenAllFourTextsAre) {
  const ActionGroup base = action_group_texts("date:1:2", "Nascimento", "01 Jan 2000", "02 Jan 2000");
  EXPECT_EQ(action_group_display("date:1:2", "Nascimento", ShownName{"01 Jan 2000"},
                                 ShownName{"02 Jan 2000"}),
            base);
  struct Case {
    const char* what;
    ActionGroup other;
  };
  // Each row changes exactly one of the four texts and takes the other three from base, so a
  // comparison that skips a text fails on the row named after it.
  const Case cases[] = {
      {"key", {"date:1:3", base.label, base.before, base.after}},
      {"label", {base.key, "Contrato", base.before, base.after}},
      {"before", {base.key, base.label, "01 Jan 2001", base.after}},
      {"after", {base.key, base.label, base.before, "03 Jan 2000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Asked both ways round, since equality has to be symmetric.
    EXPECT_FALSE(action_group_eq(base, c.other));
    EXPECT_FALSE(action_group_eq(c.other, base));
  }
  // The copy owns its own strings, so equal hashes must come from the contents. Unequal groups may
  // share a hash, which is why the loop above does not compare hashes.
  ActionGroup copy = base;
  EXPECT_TRUE(action_group_eq(base, copy));
  EXPECT_EQ(std::hash<ActionGroup>{}(base), std::hash<ActionGroup>{}(copy));
}

TEST(EditTargetKind, LabelsAsTheHistoryShowsThem) {
  EXPECT_EQ(edit_target_kind_label(EditTargetKind::Player), "Jogador");
  EXPECT_EQ(edit_target_kind_label(EditTargetKind::Staff), "Funcionários");
  EXPECT_EQ(edit_target_kind_label(EditTargetKind::Club), "Clube");
  EXPECT_EQ(edit_target_kind_label(EditTargetKind::Manager), "Técnico (Você)");
}

}  // namespace
}  // namespace velquor::edit_history
