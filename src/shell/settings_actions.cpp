/*
 * Applies one settings change per function: the new value goes into the App's settings, then to
 * whatever shows it, and last to the save callback. The visuals may be null, in which case the
 * setting is still changed and saved. The rate editors' text is converted here too, while the
 * bounds are applied in set_rate.
 */
#include "shell/settings_actions.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/unicode.hpp"
#include "settings/decimal.hpp"

namespace velquor::shell {

namespace {

// Without a save callback the change lives on in the App's settings alone.
void save(const App& app) {
  if (app.settings_store.save) app.settings_store.save(app.settings);
}

}  // namespace

std::string_view theme_label(settings::Theme theme) {
  switch (theme) {
    case settings::Theme::Dark:
      return "Escuro";
    case settings::Theme::Light:
      return "Claro";
    case settings::Theme::DarkBlue:
      return "Azul Escuro";
  }
  return "Escuro";
}

std::string_view currency_label(settings::Currency currency) {
  switch (currency) {
    case settings::Currency::Brl:
      return "Real (R$)";
    case settings::Currency::Usd:
      return "Dólar (US$)";
    case settings::Currency::Eur:
      return "Euro (€)";
    case settings::Currency::Gbp:
      break;
  }
  return "Libra (£)";
}

std::string_view wage_period_label(settings::WagePeriod period) {
  switch (period) {
    case settings::WagePeriod::Weekly:
      return "Semanal";
    case settings::WagePeriod::Monthly:
      return "Mensal";
    case settings::WagePeriod::Yearly:
      break;
  }
  return "Anual";
}

void choose_theme(App& app, Visuals* visuals, settings::Theme theme) {
  app.settings.theme = theme;
  if (visuals != nullptr) visuals->apply_theme(theme);
  save(app);
}

void choose_scale_step(App& app, Visuals* visuals, int step) {
  // A step other than 1 or 2 falls back to S100, so -1 and 3 both act like 0.
  app.settings.scale = step == 2   ? settings::Scale::S150
                       : step == 1 ? settings::Scale::S125
                                   : settings::Scale::S100;
  const float factor = static_cast<float>(settings::scale_factor(app.settings.scale));
  if (visuals != nullptr) visuals->set_zoom(factor);
  app.pending_resize = factor;
  save(app);
}

void choose_currency(App& app, settings::Currency currency) {
  app.settings.currency = currency;
  // Receives nothing but the App, so the new currency must already be in the settings.
  show_current_currency(app);
  save(app);
}

void set_rate(App& app, settings::Currency row, double value) {
  // Checked before the clamp, which would let NaN through and turn infinity into 1000. Finite
  // values are held: 0 becomes 0.01 and 5000 becomes 1000.
  if (!std::isfinite(value)) return;
  value = std::clamp(value, kMinRate, kMaxRate);
  switch (row) {
    case settings::Currency::Brl:
      app.settings.rates.brl = value;
      break;
    case settings::Currency::Usd:
      app.settings.rates.usd = value;
      break;
    case settings::Currency::Eur:
      app.settings.rates.eur = value;
      break;
    case settings::Currency::Gbp:
      return;  // the pound has no rate of its own
  }
  show_current_currency(app);
  save(app);
}

void choose_wage_period(App& app, settings::WagePeriod period) {
  app.settings.wage_period = period;
  save(app);
}

void set_reload_on_tab_switch(App& app, bool reload) {
  app.settings.reload_on_tab_switch = reload;
  save(app);
}

void pick_face_pack(App& app, FolderPicker& picker) {
  std::optional<std::string> folder = picker.pick_folder();
  if (!folder) return;
  app.settings.face_pack_path = std::move(folder);
  save(app);
}

void clear_face_pack(App& app) {
  app.settings.face_pack_path.reset();
  save(app);
}

std::string format_rate_text(double value) {
  std::string text = fmt::format("{:.4f}", value);
  // The format writes a point whatever the locale: 6.21607 becomes "6.2161", then "6,2161".
  // Reading that text back gives the rounded rate.
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

std::optional<double> parse_rate_text(std::string_view text) {
  // " 6,2161 " is passed on as "6.2161". A point typed as a thousands mark stays a decimal point,
  // and the result is not yet held within the bounds.
  std::string number(trim_white_space(text));
  std::replace(number.begin(), number.end(), ',', '.');
  return settings::read_decimal(number);
}

}  // namespace velquor::shell
