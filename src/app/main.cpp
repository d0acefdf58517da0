// The editor's entry: the command line, the start size from the saved scale, then the window with
// the App inside it until the window closes.

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/command_line.hpp"
#include "app/editor_window.hpp"
#include "app/waking_worker.hpp"
#include "settings/settings.hpp"
#include "shell/app.hpp"
#include "shell/frame.hpp"
#include "shell/ports.hpp"
#include "ui/app_icon.hpp"
#include "ui/window.hpp"

int main(int argc, char** argv) {
  using namespace velquor;
  const std::vector<std::string> args(argv, argv + argc);
  const app::LaunchOptions options = app::parse_command_line(args);
  if (options.refuse_mcp_only) {
    std::fputs(std::string(app::kMcpOnlyRefusal).c_str(), stderr);
    return 1;
  }
  std::optional<std::string> label;
  if (options.branch) label = app::title_safe_label(*options.branch);

  // Only the scale matters before the window exists; the App reads the settings again, whole.
  const double factor = settings::scale_factor(settings::AppSettings::load().scale);
  ui::WindowOptions window;
  window.app_name = std::string(app::kProductTitle);
  window.title = app::start_title(label);
  window.inner_size = ui::WindowSize{static_cast<int>(std::lround(shell::kBaseWidth * factor)),
                                     static_cast<int>(std::lround(shell::kBaseHeight * factor))};
  ui::RgbaImage icon = ui::draw_app_icon();
  if (icon.width > 0 && icon.height > 0) window.icon = std::move(icon);

  const Result<void> run = ui::run_window(window, [&](ui::CreationContext& context) {
    shell::AppPorts ports;
    ports.start_worker = app::waking_worker_starter(context.waker);
    ports.clock = system_mono_clock();
    ports.settings = shell::default_settings_store();
    auto editor = std::make_unique<app::EditorWindow>(std::move(ports), context.folder_picker);
    shell::set_branch(editor->app(), label);
    shell::enable_policy_trial(editor->app(), options.enable_policy_trial);
    return editor;
  });
  if (!run) {
    std::fputs(fmt::format("Error: {}\n", run.error()).c_str(), stderr);
    return 1;
  }
  return 0;
}
