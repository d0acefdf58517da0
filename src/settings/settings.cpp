/*
 * Turns the settings file into an `AppSettings` record and back. Loading checks the path, reads a
 * bounded number of bytes, checks size and UTF-8, then lets `SettingsReader` fill a record field
 * by field; a failure at any step discards the partial record and yields the defaults. Saving
 * refuses rates that are not finite, builds the whole text in memory and hands it to the
 * platform's replacing write. Both directions share the name tables below, so a name is written
 * exactly as it is read.
 */
#include "settings/settings.hpp"

#include <array>
#include <cmath>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "core/text.hpp"
#include "settings/decimal.hpp"
#include "settings/json_reader.hpp"
#include "core/platform/user_folders.hpp"
#include "settings/platform/settings_files.hpp"

namespace velquor::settings {

namespace {

// Each table is indexed by the enumerator's number, both to write a name and to turn a matched
// position back into the enum. The order must therefore follow the enum: "DarkBlue" at index 2 is
// `Theme::DarkBlue`.
constexpr std::array<std::string_view, 3> kThemeNames{"Dark", "Light", "DarkBlue"};
constexpr std::array<std::string_view, 3> kScaleNames{"S100", "S125", "S150"};
constexpr std::array<std::string_view, 3> kWagePeriodNames{"Weekly", "Monthly", "Yearly"};
constexpr std::array<std::string_view, 4> kCurrencyNames{"Brl", "Usd", "Eur", "Gbp"};

// A number outside the table, which a cast could produce, gives "?" instead of reading past the
// array.
template <std::size_t N>
std::string_view name_in(const std::array<std::string_view, N>& names, std::uint8_t value) {
  return value < N ? names[value] : std::string_view("?");
}

// The fields in the order of the file, which is also the order of the array form.
enum Field : std::size_t {
  kTheme,
  kScale,
  kWagePeriod,
  kCurrency,
  kRates,
  kFacePackPath,
  kReloadOnTabSwitch,
  kFieldCount
};
// Indexed by `Field`, so a new field needs its key at the same position here and a case in
// `read_field`.
constexpr std::array<std::string_view, kFieldCount> kFieldKeys{
    "theme", "scale", "wage_period", "currency", "rates", "face_pack_path", "reload_on_tab_switch"};

// Reads one file and remembers which fields it has given.
class SettingsReader {
 public:
  explicit SettingsReader(std::string_view bytes) : json_(bytes, kMaxSettingsDepth) {}

  // Accepts two forms: an object with named fields, or an array with the fields by position. Theme
  // and scale are required in both; the other fields may be left out. It can run once per reader,
  // since the cursor and `seen_` are not reset.
  std::optional<AppSettings> read() {
    const auto first = json_.peek();
    bool read = false;
    if (first == '{') {
      read = json_.read_object(1, [&](const std::string& key) {
        for (std::size_t field = 0; field < kFieldCount; ++field) {
          if (key == kFieldKeys[field]) return read_field(field);
        }
        // Unknown keys are skipped, so a file with additional fields still loads. The top object
        // is level 1, which puts the member's value at level 2.
        return json_.skip_value(2);
      });
      read = read && seen_[kTheme] && seen_[kScale];
    } else if (first == '[') {
      std::size_t count = 0;
      read = json_.read_array(1, [&](std::size_t index) {
        count = index + 1;
        // An eighth element fails the array. The fields fill from the front, so a count of two
        // proves that theme and scale were given.
        return index < kFieldCount && read_field(index);
      });
      read = read && count >= 2;
    }
    // Anything but white space after the closing bracket fails the file.
    if (!read || !json_.at_end()) return std::nullopt;
    // A field the file leaves out gets the value of a missing key, which for the tab-switch
    // reload differs from the default record's.
    if (!seen_[kReloadOnTabSwitch]) settings_.reload_on_tab_switch = true;
    return settings_;
  }

 private:
  // A field given twice fails the file instead of letting the later value win. The mark is set
  // before the value is read, which does no harm because a failed value ends the reading anyway.
  bool read_field(std::size_t field) {
    if (seen_[field]) return false;
    seen_[field] = true;
    switch (field) {
      case kTheme: return read_variant(kThemeNames, settings_.theme);
      case kScale: return read_variant(kScaleNames, settings_.scale);
      case kWagePeriod: return read_variant(kWagePeriodNames, settings_.wage_period);
      case kCurrency: return read_variant(kCurrencyNames, settings_.currency);
      case kRates: return read_rates();
      case kFacePackPath: return read_face_pack_path();
      case kReloadOnTabSwitch: {
        const auto value = json_.read_bool();
        if (value) settings_.reload_on_tab_switch = *value;
        return value.has_value();
      }
      default: return false;
    }
  }

  // A variant is its exact name, or an object whose only key is the name, with a null value.
  template <class Enum, std::size_t N>
  bool read_variant(const std::array<std::string_view, N>& names, Enum& out) {
    // A position in the table becomes the enum value, and the comparison is exact: "dark" does not
    // match "Dark".
    const auto match = [&](std::string_view name) {
      for (std::size_t i = 0; i < N; ++i) {
        if (name == names[i]) {
          out = static_cast<Enum>(i);
          return true;
        }
      }
      return false;
    };
    const auto next = json_.peek();
    if (next == '"') {
      const auto name = json_.read_string();
      return name && match(*name);
    }
    if (next != '{') return false;
    std::size_t keys = 0;
    // Both "Dark" and {"Dark": null} give the same theme. The count stops a second key before it
    // is matched, and the check after the loop refuses {}, which `read_object` itself accepts.
    const bool read = json_.read_object(2, [&](const std::string& key) {
      return ++keys == 1 && match(key) && json_.read_null();
    });
    return read && keys == 1;
  }

  // Rates come as [brl, usd, eur] or as an object with those keys in any order, and all three must
  // be present. They are stored as they are read, so a failure can leave some changed, but `read`
  // then returns no record.
  bool read_rates() {
    const auto next = json_.peek();
    Rates& rates = settings_.rates;
    if (next == '[') {
      std::array<double*, 3> slots{&rates.brl, &rates.usd, &rates.eur};
      std::size_t count = 0;
      const bool read = json_.read_array(2, [&](std::size_t index) {
        // Refuses a fourth element before it could index past the slots.
        if (index >= slots.size()) return false;
        const auto value = json_.read_number();
        if (!value) return false;
        *slots[index] = *value;
        count = index + 1;
        return true;
      });
      return read && count == slots.size();
    }
    if (next != '{') return false;
    constexpr std::array<std::string_view, 3> kKeys{"brl", "usd", "eur"};
    std::array<double*, 3> slots{&rates.brl, &rates.usd, &rates.eur};
    std::array<bool, 3> seen{};
    const bool read = json_.read_object(2, [&](const std::string& key) {
      for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (key != kKeys[i]) continue;
        // A repeated rate fails, whereas unknown keys below are skipped, even when repeated.
        if (seen[i]) return false;
        seen[i] = true;
        const auto value = json_.read_number();
        if (value) *slots[i] = *value;
        return value.has_value();
      }
      return json_.skip_value(3);
    });
    return read && seen[0] && seen[1] && seen[2];
  }

  bool read_face_pack_path() {
    // After null the path stays empty, as the record starts without one and a second occurrence of
    // the field is refused.
    if (json_.peek() == 'n') return json_.read_null();
    auto path = json_.read_string();
    if (!path) return false;
    settings_.face_pack_path = std::move(*path);
    return true;
  }

  JsonReader json_;
  AppSettings settings_;
  std::array<bool, kFieldCount> seen_{};
};

// Appends the text as a quoted JSON string that `JsonReader::read_string` turns back into the same
// bytes.
void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

bool rates_are_finite(const Rates& rates) {
  return std::isfinite(rates.brl) && std::isfinite(rates.usd) && std::isfinite(rates.eur);
}

}  // namespace

std::string_view variant_name(Theme theme) {
  return name_in(kThemeNames, static_cast<std::uint8_t>(theme));
}
std::string_view variant_name(Scale scale) {
  return name_in(kScaleNames, static_cast<std::uint8_t>(scale));
}
std::string_view variant_name(WagePeriod period) {
  return name_in(kWagePeriodNames, static_cast<std::uint8_t>(period));
}
std::string_view variant_name(Currency currency) {
  return name_in(kCurrencyNames, static_cast<std::uint8_t>(currency));
}

std::string_view scale_label(Scale scale) {
  switch (scale) {
    case Scale::S125: return "125%";
    case Scale::S150: return "150%";
    default: return "100%";
  }
}

// The factor grows more slowly than the label: "125%" enlarges by 1.1 and "150%" by 1.2.
double scale_factor(Scale scale) {
  switch (scale) {
    case Scale::S125: return 1.1;
    case Scale::S150: return 1.2;
    default: return 1.0;
  }
}

// The pound has no stored rate, being the unit the others are measured against, so it takes the
// default branch.
double rate_of(const Rates& rates, Currency currency) {
  switch (currency) {
    case Currency::Brl: return rates.brl;
    case Currency::Usd: return rates.usd;
    case Currency::Eur: return rates.eur;
    default: return 1.0;
  }
}

std::optional<AppSettings> parse_settings(std::string_view bytes) {
  // The JSON reader copies string bytes without checking their encoding, so UTF-8 is checked over
  // the whole text first. The cheaper size check goes before it.
  if (bytes.size() > kMaxSettingsFileBytes || utf8_error(bytes)) return std::nullopt;
  return SettingsReader(bytes).read();
}

// Writes the fields in the order of `Field`. The values are inserted as finished JSON, so names
// and the path must already be quoted; only the last line goes without a comma. The rates must be
// finite, which `save_settings_to` checks first, because "NaN" or "inf" would not read back.
std::string settings_text(const AppSettings& settings) {
  std::string out = "{\n";
  const auto line = [&](std::string_view key, std::string_view value, bool last = false) {
    out += fmt::format("  \"{}\": {}{}\n", key, value, last ? "" : ",");
  };
  const auto quoted = [](std::string_view name) { return fmt::format("\"{}\"", name); };
  line("theme", quoted(variant_name(settings.theme)));
  line("scale", quoted(variant_name(settings.scale)));
  line("wage_period", quoted(variant_name(settings.wage_period)));
  line("currency", quoted(variant_name(settings.currency)));
  out += "  \"rates\": {\n";
  out += fmt::format("    \"brl\": {},\n", shortest_decimal_text(settings.rates.brl));
  out += fmt::format("    \"usd\": {},\n", shortest_decimal_text(settings.rates.usd));
  out += fmt::format("    \"eur\": {}\n", shortest_decimal_text(settings.rates.eur));
  out += "  },\n";
  std::string path = "null";
  if (settings.face_pack_path) {
    path.clear();
    append_json_string(path, *settings.face_pack_path);
  }
  line("face_pack_path", path);
  line("reload_on_tab_switch", settings.reload_on_tab_switch ? "true" : "false", true);
  out += "}";
  return out;
}

AppSettings load_settings_from(const std::filesystem::path& path) {
  // Only a plain file is read: a folder, a pipe or a device under that name gives the defaults
  // without waiting on it.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return AppSettings{};
  std::ifstream file(path, std::ios::binary);
  if (!file) return AppSettings{};
  // One byte more than the limit tells a file that is too long without reading all of it.
  std::string bytes(kMaxSettingsFileBytes + 1, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the buffer sets the end and fail flags, which is the normal case, so only
  // `bad` counts as a read error. `gcount` then gives the true length.
  if (file.bad()) return AppSettings{};
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return parse_settings(bytes).value_or(AppSettings{});
}

Result<void> save_settings_to(const AppSettings& settings, const std::filesystem::path& path) {
  // No text would read back a rate that is not a finite number: the file on disk, which still
  // reads, stays as it is.
  if (!rates_are_finite(settings.rates)) {
    return fail("the exchange rates hold a value that is not a finite number; nothing was written");
  }
  // A folder that cannot be made shows in the write's own error.
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  return platform::replace_file_contents(path, settings_text(settings));
}

std::optional<std::filesystem::path> settings_path() {
  auto folder = velquor::platform::user_config_folder();
  if (!folder) return std::nullopt;
  return *folder / "ostrival" / "settings.json";
}

AppSettings AppSettings::load() {
  const auto path = settings_path();
  return path ? load_settings_from(*path) : AppSettings{};
}

Result<void> AppSettings::save(const AppSettings& settings) {
  const auto path = settings_path();
  // Having no configuration folder counts as success, so the result alone does not prove that a
  // file was written.
  if (!path) return {};
  return save_settings_to(settings, *path);
}

}  // namespace velquor::settings
