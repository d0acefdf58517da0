#pragma once
// What the entries of the settings menu do: each change takes effect at once (visuals, zoom,
// display currency) and is written to the settings file straight away, whose failure is ignored.
// The menus only draw the entries and call these.

#include <optional>
#include <string>
#include <string_view>

#include "settings/settings.hpp"
#include "shell/app.hpp"
#include "shell/ports.hpp"

namespace velquor::shell {

// The bounds the exchange-rate editors keep a rate within.
inline constexpr double kMinRate = 0.01;
inline constexpr double kMaxRate = 1000.0;

std::string_view theme_label(settings::Theme theme);              // "Azul Escuro"
std::string_view currency_label(settings::Currency currency);     // "Dólar (US$)"
std::string_view wage_period_label(settings::WagePeriod period);  // "Mensal"

void choose_theme(App& app, Visuals* visuals, settings::Theme theme);

// The scale slider's step (0, 1, 2): the zoom at once, the window resized at the next frame.
void choose_scale_step(App& app, Visuals* visuals, int step);

void choose_currency(App& app, settings::Currency currency);

// A rate row's new value, held within the editor's bounds. The display follows only when the
// row's currency is the one shown.
void set_rate(App& app, settings::Currency row, double value);

void choose_wage_period(App& app, settings::WagePeriod period);
void set_reload_on_tab_switch(App& app, bool reload);

// Asks the folder picker; a cancelled pick changes and writes nothing.
void pick_face_pack(App& app, FolderPicker& picker);
void clear_face_pack(App& app);

// The rate editors' text: four decimals, rounded, with a decimal comma ("6,2161", "1000,0000").
std::string format_rate_text(double value);
// A typed rate: blanks around it dropped and "," read as "."; finite numbers only, and the whole
// text. The editor then holds the value within its bounds.
std::optional<double> parse_rate_text(std::string_view text);

}  // namespace velquor::shell
