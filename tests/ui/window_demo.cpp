// A small program on the window framework, for the tests under Xvfb: it opens the window with
// the icon, draws a few widgets of the toolkit layer in a chosen look, asks for a repaint every
// second the way the editor does, and reports how many frames it drew and the processor time it
// used before it closes itself.
//
//   velquor_window_demo [--seconds S] [--theme 0|1|2] [--zoom F] [--size WxH] [--wake-hz N]
//                       [--report FILE]

#include <imgui.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "ui/app_icon.hpp"
#include "ui/look.hpp"
#include "ui/widgets.hpp"
#include "ui/window.hpp"
#include "ui/zoom.hpp"

namespace {

using namespace velquor::ui;
using namespace velquor::ui::literals;

struct Options {
  double seconds = 5.0;
  Theme theme = Theme::DarkBlue;
  float zoom = 1.0f;
  WindowSize size{1280, 800};
  double wake_hz = 0.0;
  std::string report;
};

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

class Demo final : public WindowApp {
 public:
  Demo(const Options& options, Waker waker) : options_(options) {
    set_theme(options.theme);
    set_zoom(options.zoom);
    if (options.wake_hz > 0) {
      // Stands in for the worker: wakes the loop the way a reply does.
      waker_ = std::thread([this, waker, period = 1.0 / options.wake_hz] {
        while (!stop_) {
          std::this_thread::sleep_for(std::chrono::duration<double>(period));
          waker.wake();
        }
      });
    }
  }
  ~Demo() override {
    stop_ = true;
    if (waker_.joinable()) waker_.join();
    if (!options_.report.empty()) {
      // Idle: from the first frame one second after the start (the window mapped and settled)
      // to the close.
      std::ofstream(options_.report)
          << "frames " << frames_ << "\ncpu_seconds " << cpu_seconds() << "\nidle_frames "
          << frames_ - idle_from_frame_ << "\nidle_seconds " << last_frame_ - idle_from_time_
          << "\nidle_cpu_seconds " << cpu_seconds() - idle_from_cpu_ << "\n";
    }
  }

  void frame(FrameContext& frame) override {
    ++frames_;
    if (start_ < 0) start_ = frame.now();
    last_frame_ = frame.now();
    if (idle_from_time_ < 0 && frame.now() - start_ >= 1.0) {
      idle_from_time_ = frame.now();
      idle_from_frame_ = frames_;
      idle_from_cpu_ = cpu_seconds();
    }
    if (frame.now() - start_ >= options_.seconds) frame.close();
    frame.repaint_after(1.0);

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(ImVec2(196_scaled, viewport->Size.y));
    ImGui::Begin("##side", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    ImGui::Dummy(ImVec2(0, 8_scaled));
    label("Velquor Editor de Saves FM24-FM26", LabelStyle::Strong);
    ImGui::Separator();
    label("CONSULTAR", LabelStyle::Weak);
    for (const char* page : {"Jogadores", "Funcionários", "Clubes"}) {
      ImGui::Selectable(page, false, 0, ImVec2(0, 30_scaled));
    }
    ImGui::Dummy(ImVec2(0, 20_scaled));
    label("CONEXÃO COM O JOGO", LabelStyle::Weak);
    ImGui::TextColored(ImVec4(0.30f, 0.69f, 0.31f, 1.0f), "● Conectado");
    ImGui::End();

    ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + 196_scaled, viewport->Pos.y));
    ImGui::SetNextWindowSize(ImVec2(viewport->Size.x - 196_scaled, viewport->Size.y));
    ImGui::Begin("##central", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    label("Demonstração da janela", LabelStyle::Heading);
    label("Edição ao vivo — as alterações valem na hora. Ctrl+Z para desfazer.");
    label("Aviso: esta versão não foi validada.", LabelStyle::Warning);
    label("Erro: nada foi gravado.", LabelStyle::Error);
    DragSettings settings;
    settings.min = 0.01;
    settings.max = 1000;
    settings.speed = 0.01;
    settings.decimals = 4;
    settings.width = 90;
    if (auto v = drag_value("##rate", rate_, settings)) rate_ = *v;
    ImGui::SameLine();
    label("Real (R$)");
    truncated_text("Clube de Regatas Vasco da Gama, Rio de Janeiro, Brasil", 160_scaled);
    ImGui::Text("frames: %d", frames_);
    ImGui::End();
  }

 private:
  Options options_;
  std::thread waker_;
  std::atomic<bool> stop_{false};
  double start_ = -1;
  double last_frame_ = 0;
  double idle_from_time_ = -1;
  double idle_from_cpu_ = 0;
  int idle_from_frame_ = 0;
  double rate_ = 6.2161;
  int frames_ = 0;
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view key = argv[i];
    const char* value = argv[i + 1];
    if (key == "--seconds") {
      o.seconds = std::atof(value);
    } else if (key == "--theme") {
      o.theme = theme_from_byte(static_cast<std::uint8_t>(std::atoi(value)));
    } else if (key == "--zoom") {
      o.zoom = static_cast<float>(std::atof(value));
    } else if (key == "--size") {
      if (std::sscanf(value, "%dx%d", &o.size.width, &o.size.height) != 2) return false;
    } else if (key == "--wake-hz") {
      o.wake_hz = std::atof(value);
    } else if (key == "--report") {
      o.report = value;
    } else {
      return false;
    }
  }
  return argc % 2 == 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fputs(
        "usage: velquor_window_demo [--seconds S] [--theme N] [--zoom F] [--size WxH] "
        "[--wake-hz N] [--report FILE]\n",
        stderr);
    return 2;
  }
  WindowOptions window;
  window.app_name = "Velquor Editor de Saves FM24-FM26";
  window.title = "Velquor window demo";
  window.inner_size = options.size;
  window.icon = draw_app_icon();
  Waker kept;
  const auto result = run_window(window, [&](CreationContext& context) {
    kept = context.waker;
    return std::make_unique<Demo>(options, context.waker);
  });
  kept.wake();  // the window is gone: a late reply's wake-up must do nothing
  if (!result) {
    std::fprintf(stderr, "Error: %s\n", result.error().c_str());
    return 1;
  }
  return 0;
}
