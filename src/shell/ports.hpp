#pragma once
// Everything the App reaches outside itself, as small interfaces: the worker (its command sink and
// reply source), the window (viewport, visuals, folder picker) and the frame's input. The program
// plugs in the real worker and the toolkit; tests plug in fakes and drive the frame without a
// window.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bridge/messages.hpp"
#include "core/clock.hpp"
#include "bridge/worker.hpp"
#include "settings/settings.hpp"
#include "shell/ui_store.hpp"

namespace velquor::shell {

// One worker as the App sees it: where commands go and where replies come from.
class WorkerLink {
 public:
  virtual ~WorkerLink() = default;
  // Never waits; a command to a worker that has ended is dropped.
  virtual void send(bridge::Command command) = 0;
  // The next waiting reply; none when nothing waits or the worker is gone.
  virtual std::optional<bridge::Reply> try_receive() = 0;
};

// Starts a worker, with or without policy writes.
using WorkerStarter = std::function<std::unique_ptr<WorkerLink>(bool policy_writes_enabled)>;

// The real worker thread. Dropping the link stops the worker and waits for its thread.
class ThreadWorkerLink final : public WorkerLink {
 public:
  explicit ThreadWorkerLink(bridge::Worker worker) : worker_(std::move(worker)) {}
  void send(bridge::Command command) override { worker_.send(std::move(command)); }
  std::optional<bridge::Reply> try_receive() override { return worker_.replies().try_recv(); }

 private:
  bridge::Worker worker_;
};

// Starts real worker threads with the given environment.
WorkerStarter thread_worker_starter(bridge::WorkerEnv env = {});

// The window the frame runs in.
class Viewport {
 public:
  virtual ~Viewport() = default;
  virtual ViewportInfo info() const = 0;
  virtual void set_inner_size(float width, float height) = 0;  // in points
  virtual void set_title(const std::string& title) = 0;
  // Another frame at the latest after `delay`, input or not.
  virtual void request_repaint_after(std::chrono::milliseconds delay) = 0;
};

// The toolkit's look: theme visuals, zoom and image loading.
class Visuals {
 public:
  virtual ~Visuals() = default;
  virtual void apply_theme(settings::Theme theme) = 0;
  virtual void set_zoom(float factor) = 0;
  virtual void install_image_loaders() = 0;
};

// The platform's folder dialog: the chosen folder, or none when cancelled or unavailable.
class FolderPicker {
 public:
  virtual ~FolderPicker() = default;
  virtual std::optional<std::string> pick_folder() = 0;
};

// What the toolkit says about the keyboard in this frame.
struct InputSnapshot {
  bool wants_text_input = false;  // a text field has the keyboard
  bool ctrl_held = false;
  bool z_pressed = false;
};

// How the App reads and writes its settings file.
struct SettingsStore {
  std::function<settings::AppSettings()> load;
  std::function<void(const settings::AppSettings&)> save;  // failures are ignored
};

// The settings file at its usual place.
SettingsStore default_settings_store();

// Everything App::create needs from outside.
struct AppPorts {
  WorkerStarter start_worker;
  MonoClock clock;
  SettingsStore settings;
  Visuals* visuals = nullptr;  // none: nothing to configure (tests)
};

}  // namespace velquor::shell
