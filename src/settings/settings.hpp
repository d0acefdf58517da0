#pragma once
// The user's settings: theme, interface scale, wage period, display currency, exchange rates,
// face-pack folder and tab-switch reloading, kept in one JSON file per user. Reading never fails
// (any problem gives the defaults); the file is replaced whole, through a temporary file in the
// same folder, so an interrupted write never leaves a broken file behind.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace velquor::settings {

enum class Theme : std::uint8_t { Dark = 0, Light = 1, DarkBlue = 2 };
enum class Scale : std::uint8_t { S100 = 0, S125 = 1, S150 = 2 };
enum class WagePeriod : std::uint8_t { Weekly = 0, Monthly = 1, Yearly = 2 };
enum class Currency : std::uint8_t { Brl = 0, Usd = 1, Eur = 2, Gbp = 3 };

// The variant names as the file writes them ("DarkBlue", "S125", ...).
std::string_view variant_name(Theme theme);
std::string_view variant_name(Scale scale);
std::string_view variant_name(WagePeriod period);
std::string_view variant_name(Currency currency);

// The menu label ("100%", "125%", "150%") and the zoom and window-size factor (1.0, 1.1, 1.2).
std::string_view scale_label(Scale scale);
double scale_factor(Scale scale);

// Units of each currency that one pound buys; the pound itself is always 1.0.
struct Rates {
  double brl = 6.2161;
  double usd = 1.3;
  double eur = 1.15;

  bool operator==(const Rates&) const = default;
};

// The rate of a currency: 1.0 for the pound.
double rate_of(const Rates& rates, Currency currency);

struct AppSettings {
  Theme theme = Theme::Dark;
  Scale scale = Scale::S100;
  WagePeriod wage_period = WagePeriod::Weekly;
  Currency currency = Currency::Brl;
  Rates rates;
  std::optional<std::string> face_pack_path;  // UTF-8
  bool reload_on_tab_switch = false;

  bool operator==(const AppSettings&) const = default;

  // The settings of `settings_path`; the defaults when there is none or the file fails.
  static AppSettings load();
  // Writes the settings to `settings_path`, creating its folders; nothing when there is none.
  // Callers ignore the result: a failed write keeps the change for this run only.
  static Result<void> save(const AppSettings& settings);
};

// `ostrival/settings.json` inside the user's configuration folder ($XDG_CONFIG_HOME, else
// ~/.config; the roaming application-data folder on Windows); none when the system names none.
std::optional<std::filesystem::path> settings_path();

// Files larger than this are not settings files and are not read at all.
inline constexpr std::size_t kMaxSettingsFileBytes = 1 << 20;
// Arrays and objects nested deeper than this make the file fail; the real file nests two deep.
inline constexpr std::size_t kMaxSettingsDepth = 64;

// The settings a file's bytes hold, or none when they fail any reading rule.
std::optional<AppSettings> parse_settings(std::string_view bytes);

// The settings in the file's pretty form, without a final line break.
std::string settings_text(const AppSettings& settings);

// `load` and `save` at a chosen path.
AppSettings load_settings_from(const std::filesystem::path& path);
Result<void> save_settings_to(const AppSettings& settings, const std::filesystem::path& path);

}  // namespace velquor::settings
