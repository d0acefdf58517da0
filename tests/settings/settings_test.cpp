/*
 * Checks how settings become JSON text, how such text is read back, and how both are used on
 * files. Parsing is all or nothing: a text that breaks a rule gives no settings, and loading then
 * falls back to the defaults. A valid text that only lacks optional keys is another case, with its
 * own fill-in values. The file tests work in temporary folders, and the path tests change
 * environment variables for their own duration, so neither touches the user's settings.
 */
#include "settings/settings.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "fixture/temp_dir.hpp"

namespace velquor::settings {
namespace {

namespace fs = std::filesystem;
using fixture::read_text_file;
using fixture::TempDir;
using fixture::write_text_file;

// Compared byte for byte with the written text, so the two-space indent and the lack of a newline
// after the last brace are part of the format. The truncation cases below also count on the brace
// being the last byte.
constexpr std::string_view kDefaultFile =
    "{\n"
    "  \"theme\": \"Dark\",\n"
    "  \"scale\": \"S100\",\n"
    "  \"wage_period\": \"Weekly\",\n"
    "  \"currency\": \"Brl\",\n"
    "  \"rates\": {\n"
    "    \"brl\": 6.2161,\n"
    "    \"usd\": 1.3,\n"
    "    \"eur\": 1.15\n"
    "  },\n"
    "  \"face_pack_path\": null,\n"
    "  \"reload_on_tab_switch\": false\n"
    "}";

// What a file that names only the theme and the scale gives: every other field as for a
// missing key.
AppSettings with_missing_keys(Theme theme, Scale scale) {
  AppSettings s;
  s.theme = theme;
  s.scale = scale;
  // A missing key reads as true, while a default AppSettings holds false, as the default file
  // shows. The two must not be mixed up when an expected value is built.
  s.reload_on_tab_switch = true;
  return s;
}

TEST(SettingsText, TheDefaultsAreWrittenExactlyInThePrettyForm) {
  EXPECT_EQ(settings_text(AppSettings{}), kDefaultFile);
}

TEST(SettingsText, EveryFieldIsWrittenInItsPlace) {
  // Each field is set to something other than its default, so one left out or written in another's
  // place shows up.
  AppSettings s;
  s.theme = Theme::DarkBlue;
  s.scale = Scale::S150;
  s.wage_period = WagePeriod::Yearly;
  s.currency = Currency::Gbp;
  s.rates = Rates{5.0, 0.01, 1000.0};
  s.face_pack_path = "C:\\Faces \"new\"\n\x01/é";
  s.reload_on_tab_switch = true;
  EXPECT_EQ(settings_text(s),
            "{\n"
            "  \"theme\": \"DarkBlue\",\n"
            "  \"scale\": \"S150\",\n"
            "  \"wage_period\": \"Yearly\",\n"
            "  \"currency\": \"Gbp\",\n"
            "  \"rates\": {\n"
            "    \"brl\": 5.0,\n"
            "    \"usd\": 0.01,\n"
            "    \"eur\": 1000.0\n"
            "  },\n"
            "  \"face_pack_path\": \"C:\\\\Faces \\\"new\\\"\\n\\u0001/é\",\n"
            "  \"reload_on_tab_switch\": true\n"
            "}");
  EXPECT_EQ(parse_settings(settings_text(s)), s);
}

TEST(ParseSettings, ReadsTheFormsTheFileMayTake) {
  struct Case {
    const char* name;
    std::string text;
    AppSettings expected;
  };
  AppSettings light = with_missing_keys(Theme::Light, Scale::S125);
  AppSettings dark_blue = with_missing_keys(Theme::DarkBlue, Scale::S100);
  AppSettings rates_array = with_missing_keys(Theme::Dark, Scale::S100);
  // Negative and very large rates are read as they stand; the parser asks only that a rate be
  // finite.
  rates_array.rates = Rates{5.0, -1.5, 2e300};
  AppSettings full_array;
  full_array.theme = Theme::Light;
  full_array.scale = Scale::S150;
  full_array.wage_period = WagePeriod::Monthly;
  full_array.currency = Currency::Eur;
  full_array.rates = Rates{1.0, 2.0, 3.0};
  full_array.face_pack_path = "C:\\faces";
  // Set to false because true is what a missing key would give, so the test can see that the
  // seventh element was read.
  full_array.reload_on_tab_switch = false;
  AppSettings escapes = with_missing_keys(Theme::Dark, Scale::S100);
  escapes.face_pack_path = "a\"b\\c/d\b\f\n\r\té😀";
  AppSettings tiny_rate = with_missing_keys(Theme::Dark, Scale::S100);
  tiny_rate.rates = Rates{0.0, 1.3, 1.15};

  const std::vector<Case> cases = {
      {"only theme and scale", R"({"theme": "Light", "scale": "S125"})", light},
      {"the whole default file", std::string(kDefaultFile), AppSettings{}},
      {"variant as one-key object", R"({"theme": {"DarkBlue": null}, "scale": "S100"})", dark_blue},
      {"unknown keys skipped whatever their value",
       R"({"x": {"a": [1, {"b": null}], "theme": 3}, "theme": "Light", "y": [true, "s", -1e999],
           "scale": "S125", "z": "text", "x": 2})",
       light},
      {"rates as an array of three",
       R"({"theme": "Dark", "scale": "S100", "rates": [5, -1.5, 2e300]})", rates_array},
      {"rates object skips other keys",
       R"({"theme": "Dark", "scale": "S100", "rates": {"gbp": "x", "eur": 3, "usd": 2, "brl": 1}})",
       [] {
         AppSettings s = with_missing_keys(Theme::Dark, Scale::S100);
         s.rates = Rates{1.0, 2.0, 3.0};
         return s;
       }()},
      {"a rate too small to hold is zero",
       R"({"theme": "Dark", "scale": "S100", "rates": [1e-400, 1.3, 1.15]})", tiny_rate},
      {"array of two strings", R"(["Light", "S125"])", light},
      {"array of all seven",
       R"(["Light", "S150", "Monthly", "Eur", {"brl": 1.0, "usd": 2.0, "eur": 3.0},
           "C:\\faces", false])",
       full_array},
      {"white space around the value",
       " \t\r\n{\"theme\": \"Light\", \"scale\": \"S125\"}\n\r\t ", light},
      {"string escapes decoded",
       R"({"theme": "Dark", "scale": "S100",
           "face_pack_path": "a\"b\\c\/d\b\f\n\r\t\u00e9\ud83d\ude00"})",
       escapes},
      {"explicit null face pack",
       R"({"theme": "Light", "scale": "S125", "face_pack_path": null})", light},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_settings(c.text), c.expected) << c.name;
  }
}

TEST(ParseSettings, AnyBrokenRuleFailsTheWholeFile) {
  // The expected result is nothing at all, not settings with the bad field set to its default.
  // Numbers follow JSON here and not read_decimal, which takes "+2.5" and "5." while +1 and 1.
  // fail in a file. A repeated known key fails even when both values agree, and a value under an
  // unknown key is skipped but must still be well formed.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"white space only", "  \n"},
      {"no scale", R"({"theme": "Light"})"},
      {"no theme", R"({"scale": "S125"})"},
      {"lower-case variant", R"({"theme": "dark", "scale": "S100"})"},
      {"unknown variant", R"({"theme": "Blue", "scale": "S100"})"},
      {"variant as number", R"({"theme": 0, "scale": "S100"})"},
      {"variant object with a value", R"({"theme": {"Dark": 1}, "scale": "S100"})"},
      {"variant object with two keys",
       R"({"theme": {"Dark": null, "Light": null}, "scale": "S100"})"},
      {"variant object empty", R"({"theme": {}, "scale": "S100"})"},
      {"duplicate key", R"({"theme": "Dark", "scale": "S100", "theme": "Dark"})"},
      {"rates with only brl", R"({"theme": "Dark", "scale": "S100", "rates": {"brl": 1}})"},
      {"rates key twice",
       R"({"theme": "Dark", "scale": "S100", "rates": {"brl": 1, "usd": 1, "eur": 1, "brl": 2}})"},
      {"rates array of two", R"({"theme": "Dark", "scale": "S100", "rates": [1, 2]})"},
      {"rates array of four", R"({"theme": "Dark", "scale": "S100", "rates": [1, 2, 3, 4]})"},
      {"rate as string", R"({"theme": "Dark", "scale": "S100", "rates": ["1", 2, 3]})"},
      {"rate null", R"({"theme": "Dark", "scale": "S100", "rates": [null, 2, 3]})"},
      {"rate too large", R"({"theme": "Dark", "scale": "S100", "rates": [1e400, 2, 3]})"},
      {"rate with plus sign", R"({"theme": "Dark", "scale": "S100", "rates": [+1, 2, 3]})"},
      {"rate with leading zero", R"({"theme": "Dark", "scale": "S100", "rates": [01, 2, 3]})"},
      {"rate as NaN", R"({"theme": "Dark", "scale": "S100", "rates": [NaN, 2, 3]})"},
      {"rate bare point", R"({"theme": "Dark", "scale": "S100", "rates": [1., 2, 3]})"},
      {"face pack as number", R"({"theme": "Dark", "scale": "S100", "face_pack_path": 1})"},
      {"reload as string", R"({"theme": "Dark", "scale": "S100", "reload_on_tab_switch": "true"})"},
      {"reload as number", R"({"theme": "Dark", "scale": "S100", "reload_on_tab_switch": 1})"},
      {"text after the value", R"({"theme": "Dark", "scale": "S100"} x)"},
      {"second value", R"({"theme": "Dark", "scale": "S100"}{})"},
      {"byte-order mark", "\xEF\xBB\xBF{\"theme\": \"Dark\", \"scale\": \"S100\"}"},
      {"comma after last entry", R"({"theme": "Dark", "scale": "S100",})"},
      {"comma after last element", R"(["Dark", "S100",])"},
      {"array of one", R"(["Dark"])"},
      {"array of eight", R"(["Dark", "S100", "Weekly", "Brl", [1, 2, 3], null, true, 0])"},
      {"array with a bad element", R"(["Dark", "S100", "weekly"])"},
      {"top-level number", "1"},
      {"top-level null", "null"},
      {"truncated", std::string(kDefaultFile.substr(0, kDefaultFile.size() / 2))},
      {"truncated at the last brace", std::string(kDefaultFile.substr(0, kDefaultFile.size() - 1))},
      {"not UTF-8 in a string", "{\"theme\": \"Dark\", \"scale\": \"S100\", \"x\": \"\xC3\x28\"}"},
      {"not UTF-8 outside strings", "{\"theme\": \"Dark\", \"scale\": \"S100\"}\xFF"},
      {"control character in a string",
       "{\"theme\": \"Dark\", \"scale\": \"S100\", \"x\": \"a\tb\"}"},
      {"lone high surrogate", R"({"theme": "Dark", "scale": "S100", "x": "\ud83d"})"},
      {"lone low surrogate", R"({"theme": "Dark", "scale": "S100", "x": "\ude00"})"},
      {"unknown escape", R"({"theme": "Dark", "scale": "S100", "x": "\q"})"},
      {"comment", "{\"theme\": \"Dark\", // dark\n\"scale\": \"S100\"}"},
      {"single quotes", "{'theme': 'Dark', 'scale': 'S100'}"},
      {"unquoted key", R"({theme: "Dark", "scale": "S100"})"},
      {"broken value under an unknown key", R"({"theme": "Dark", "scale": "S100", "x": [1 2]})"},
      {"literal cut short", R"({"theme": "Dark", "scale": "S100", "reload_on_tab_switch": tru})"},
  };
  for (const auto& [name, text] : cases) {
    EXPECT_EQ(parse_settings(text), std::nullopt) << name;
  }
}

// Three levels give "[[[]]]": the innermost array is empty and counts as a level itself.
std::string nested_arrays(std::size_t levels) {
  return std::string(levels, '[') + std::string(levels, ']');
}

// Two levels give {"a": {"a": null}}; the null in the middle adds no level.
std::string nested_objects(std::size_t levels) {
  std::string text;
  for (std::size_t i = 0; i < levels; ++i) text += R"({"a": )";
  text += "null";
  return text + std::string(levels, '}');
}

TEST(ParseSettings, NestingIsBoundedSoDeepFilesFailQuickly) {
  // The settings object is the first level; a value under an unknown key may nest up to the
  // bound, no further.
  for (const auto nested : {nested_arrays, nested_objects}) {
    // The object built here is a level of its own, so the value's depth in the file is one more
    // than the levels asked for.
    const auto under_unknown_key = [&](std::size_t levels) {
      return R"({"theme": "Light", "scale": "S125", "x": )" + nested(levels) + "}";
    };
    // Outer object plus kMaxSettingsDepth - 1 levels makes exactly the bound and is read; one
    // level more fails, though the text is valid JSON.
    EXPECT_EQ(parse_settings(under_unknown_key(kMaxSettingsDepth - 1)),
              with_missing_keys(Theme::Light, Scale::S125));
    EXPECT_EQ(parse_settings(under_unknown_key(kMaxSettingsDepth)), std::nullopt);
    EXPECT_EQ(parse_settings(under_unknown_key(1000)), std::nullopt);
  }
  EXPECT_EQ(parse_settings(std::string(1000, '[')), std::nullopt);
  // Left unclosed on purpose. A reader that called itself for each bracket without a bound would
  // run out of stack long before it reached the end of the text.
  EXPECT_EQ(parse_settings(std::string(500000, '{')), std::nullopt);
  std::string objects;
  for (int i = 0; i < 1000; ++i) objects += R"({"a":)";
  EXPECT_EQ(parse_settings(R"({"theme": "Light", "scale": "S125", "x": )" + objects), std::nullopt);
}

TEST(ParseSettings, TextsBeyondTheSizeBoundFail) {
  const std::string file = R"({"theme": "Light", "scale": "S125"})";
  // Spaces after the value are allowed, so the text stays valid and only its length can make it
  // fail. It is filled to exactly the bound, which still passes; the single space added afterwards
  // is one byte too many.
  std::string padded = file + std::string(kMaxSettingsFileBytes - file.size(), ' ');
  EXPECT_EQ(parse_settings(padded), with_missing_keys(Theme::Light, Scale::S125));
  padded += ' ';
  EXPECT_EQ(parse_settings(padded), std::nullopt);
}

TEST(SettingsFile, AWholeRateIsReadAndWrittenBackAsAFloat) {
  TempDir dir;
  const fs::path path = dir.path() / "settings.json";
  write_text_file(path,
                  R"({"theme": "Dark", "scale": "S100", "rates": {"brl": 5, "usd": 1.3, "eur": 1.15}})");
  const AppSettings loaded = load_settings_from(path);
  EXPECT_EQ(loaded.rates.brl, 5.0);
  ASSERT_TRUE(save_settings_to(loaded, path));
  // The file said 5 and now says 5.0: the rate is held as a double, and the writer gives whole
  // numbers a point and a zero.
  EXPECT_NE(read_text_file(path).find("\"brl\": 5.0,\n"), std::string::npos);
}

TEST(SettingsFile, SavedSettingsReadBackUnchanged) {
  TempDir dir;
  const fs::path path = dir.path() / "settings.json";
  AppSettings s;
  s.theme = Theme::Light;
  s.currency = Currency::Usd;
  // 0.1 + 0.2 and 1.0 / 3.0 need their full digits to come back as the same double, so a writer
  // that rounded would fail the comparison.
  s.rates = Rates{0.1 + 0.2, 999.99, 1.0 / 3.0};
  s.face_pack_path = "C:\\Users\\Zé\\Documents\\Faces";
  // False matters most: if it were left out of the file, the missing key would read back as true.
  // The second pass also saves over an existing file.
  for (const bool reload : {false, true}) {
    s.reload_on_tab_switch = reload;
    ASSERT_TRUE(save_settings_to(s, path));
    EXPECT_EQ(load_settings_from(path), s);
  }
  // The raw string shows the file's own bytes: each backslash doubled, é left as UTF-8.
  EXPECT_NE(read_text_file(path).find(R"("C:\\Users\\Zé\\Documents\\Faces")"), std::string::npos);
}

TEST(SettingsFile, UnreadableFilesGiveTheDefaults) {
  TempDir dir;
  const AppSettings defaults;
  EXPECT_EQ(load_settings_from(dir.path() / "missing.json"), defaults);
  EXPECT_EQ(load_settings_from(dir.path()), defaults);  // a folder

  // 100 MB that would otherwise read as settings: the bound stops the read at its limit.
  const fs::path huge = dir.path() / "huge.json";
  // The text names a theme and scale other than the defaults, so taking it in would be noticed.
  write_text_file(huge, R"({"theme": "Light", "scale": "S125"})");
  fs::resize_file(huge, 100'000'000);
  EXPECT_EQ(load_settings_from(huge), defaults);

  const fs::path empty = dir.path() / "empty.json";
  write_text_file(empty, "");
  // The defaults have reload off. An empty text is a failed parse, not a file with missing keys,
  // which would turn it on.
  EXPECT_EQ(load_settings_from(empty), defaults);
}

// The names in a folder, to see that no temporary file stays behind.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  // The iteration order is not specified. That does no harm while the callers expect a single
  // name; a longer list would need sorting before it is compared.
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(SettingsFile, SavingReplacesTheFileWholeAndLeavesNothingElse) {
  TempDir dir;
  const fs::path path = dir.path() / "a" / "b" / "settings.json";
  ASSERT_TRUE(save_settings_to(AppSettings{}, path));  // the folders are made
  EXPECT_EQ(read_text_file(path), kDefaultFile);

  // A longer old file is replaced, not overwritten in place.
  write_text_file(path, std::string(5000, 'x'));
  // Differs from the settings saved first, so the check below cannot pass on that older text.
  AppSettings light;
  light.theme = Theme::Light;
  ASSERT_TRUE(save_settings_to(light, path));
  EXPECT_EQ(read_text_file(path), settings_text(light));
  EXPECT_EQ(names_in(path.parent_path()), std::vector<std::string>{"settings.json"});
}

TEST(SettingsFile, AFailedSaveLeavesTheOldFileAndNoTemporaryOne) {
  TempDir dir;
  // A folder in the file's place: the rename fails after the temporary file was written.
  const fs::path blocked = dir.path() / "settings.json";
  // The folder has something in it, so the check at the end can tell that it was kept and not
  // removed and made again.
  fs::create_directories(blocked / "inside");
  const auto result = save_settings_to(AppSettings{}, blocked);
  ASSERT_FALSE(result);
  // The message has to name the file.
  EXPECT_NE(result.error().find("settings.json"), std::string::npos) << result.error();
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"settings.json"});
  EXPECT_TRUE(fs::is_directory(blocked / "inside"));

  // Rates no text reads back are refused before anything is written.
  const fs::path path = dir.path() / "kept" / "settings.json";
  ASSERT_TRUE(save_settings_to(AppSettings{}, path));
  // JSON has no form for these values. Had they been written, the next load would fail the whole
  // file and every other setting would fall back to its default.
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()}) {
    AppSettings s;
    // The kept file says Dark, so a write that went through in spite of the bad rate would change
    // its text.
    s.theme = Theme::Light;
    s.rates.usd = bad;
    EXPECT_FALSE(save_settings_to(s, path));
    EXPECT_EQ(read_text_file(path), kDefaultFile);
  }
  EXPECT_EQ(names_in(path.parent_path()), std::vector<std::string>{"settings.json"});
}

TEST(SettingsEnums, LabelsFactorsAndRates) {
  // The label and the factor are not the same number: S125 shows "125%" but scales by 1.1, and
  // S150 scales by 1.2.
  EXPECT_EQ(scale_label(Scale::S125), "125%");
  EXPECT_EQ(scale_factor(Scale::S100), 1.0);
  EXPECT_EQ(scale_factor(Scale::S125), 1.1);
  EXPECT_EQ(scale_factor(Scale::S150), 1.2);
  const Rates rates{6.0, 2.0, 3.0};
  EXPECT_EQ(rate_of(rates, Currency::Brl), 6.0);
  EXPECT_EQ(rate_of(rates, Currency::Usd), 2.0);
  EXPECT_EQ(rate_of(rates, Currency::Eur), 3.0);
  // The pound is the base the other rates are given against. It has no field in Rates and its rate
  // is 1.
  EXPECT_EQ(rate_of(rates, Currency::Gbp), 1.0);
}

#ifndef _WIN32
// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // The old value is copied before the variable changes, since setenv may make the pointer from
  // getenv invalid. A null value removes the variable for the test instead of setting it.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // A variable that was not set before is removed again, not left empty.
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // A copy would put the old value back a second time, perhaps in the middle of another test's
  // change.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
  const char* name_;
  // Empty when the variable was not set, which is not the same as set to an empty text.
  std::optional<std::string> old_;
};

TEST(SettingsPath, FollowsTheXdgConfigFolderElseHome) {
  {
    // The block ends before the loop starts, so these two are undone before the next pair is set.
    ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
    ScopedEnv home("HOME", "/home/u");
    EXPECT_EQ(settings_path(), fs::path("/cfg/ostrival/settings.json"));
  }
  // Unset, empty and relative values all count as no config folder, and the path is then built
  // from HOME. The cast gives the list a single element type, which a bare nullptr beside the
  // strings would not.
  for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/cfg"}) {
    ScopedEnv config("XDG_CONFIG_HOME", ignored);
    ScopedEnv home("HOME", "/home/u");
    EXPECT_EQ(settings_path(), fs::path("/home/u/.config/ostrival/settings.json"));
  }
}

TEST(SettingsPath, LoadAndSaveUseIt) {
  TempDir dir;
  // Sends load and save to the temporary folder. It is declared after dir, so the variable is put
  // back before the folder goes away.
  ScopedEnv config("XDG_CONFIG_HOME", dir.path().c_str());
  // No file is there yet, so this gives the defaults; the save below also has to make the
  // "ostrival" folder.
  EXPECT_EQ(AppSettings::load(), AppSettings{});
  AppSettings s;
  s.wage_period = WagePeriod::Monthly;
  ASSERT_TRUE(AppSettings::save(s));
  EXPECT_EQ(read_text_file(dir.path() / "ostrival" / "settings.json"), settings_text(s));
  EXPECT_EQ(AppSettings::load(), s);
}
#else
// Only the last two parts are checked, as what comes before them depends on the user's account.
TEST(SettingsPath, IsInTheRoamingFolder) {
  const auto path = settings_path();
  ASSERT_TRUE(path);
  EXPECT_EQ(path->filename(), "settings.json");
  EXPECT_EQ(path->parent_path().filename(), "ostrival");
}
#endif

}  // namespace
}  // namespace velquor::settings
