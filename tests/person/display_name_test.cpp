#include "person/display_name.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velquor::person {
namespace {

TEST(ShortDisplayName, FirstAndLastWord) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"Rui Manuel César Costa Silva", "Rui Silva"},
      {"Pelé", "Pelé"},
      {"  Rui   Costa  ", "Rui Costa"},
      {"   ", "   "},
      {"", ""},
      {"Ana\tMaria\nSousa", "Ana Sousa"},
      {"Zé\u00A0Maria", "Zé Maria"},        // no-break space
      {"Ji\u3000Sung", "Ji Sung"},           // ideographic space
      {"\u2003", "\u2003"},                  // an em space alone has no word
  };
  for (const auto& c : cases) EXPECT_EQ(short_display_name(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace velquor::person
