#pragma once
// One search page drawn the way the window draws it, inside the App's frame, under a headless
// toolkit context: the page fills a window, the advanced window floats beside it, and every
// control's rectangle of the last frame is in `log`.

#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "search_pages/search_pages.hpp"
#include "shell/app_fixture.hpp"
#include "ui/headless_ui.hpp"

namespace velquor::search_pages::testing {

struct PageBench {
  shell::testing::Harness h;
  ui::headless::HeadlessUi ui;
  ItemLog log;
  shell::FrameResults last_results;

  PageBench() { set_item_log(&log); }
  ~PageBench() { set_item_log(nullptr); }

  void draw() {
    log.clear();
    shell::InputSnapshot input;
    input.wants_text_input = ImGui::GetIO().WantTextInput;
    h.frame(
        [this](shell::App& app, shell::UiStore& store, shell::FrameRequests& requests,
               const shell::FrameResults& results) {
          last_results = results;
          ImGui::SetNextWindowPos(ImVec2(0, 0));
          ImGui::SetNextWindowSize(ImVec2(1280, 800));
          ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration);
          search_page(app, store, requests, results);
          ImGui::End();
          ImGui::SetNextWindowPos(ImVec2(1280 - 460, 20), ImGuiCond_FirstUseEver);
          advanced_search_window(app);
        },
        input);
  }
  void frame() {
    ui.frame([this] { draw(); });
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  bool has(std::string_view name) const { return log.contains(name); }
  ImVec2 middle(std::string_view name) const {
    const auto it = log.find(name);
    if (it == log.end()) {
      ADD_FAILURE() << "no control " << name << " in the last frame";
      return ImVec2(-100, -100);
    }
    return ImVec2((it->second.x0 + it->second.x1) / 2, (it->second.y0 + it->second.y1) / 2);
  }
  void click(std::string_view name) {
    ui.click(middle(name), [this] { draw(); });
    ui.mouse_to(ImVec2(1279, 799));  // away, so nothing stays hovered
  }
  void type_into(std::string_view name, std::string_view text) {
    click(name);
    ui.type(text);
    frame();
  }
  void press(ImGuiKey key) {
    ui.key(key);
    frame();
    frame();  // a gap, so the next press is a press again
  }
  // The record addresses of the rows drawn, top to bottom.
  std::vector<std::uint64_t> drawn_rows() const {
    std::vector<std::pair<float, std::uint64_t>> rows;
    for (const auto& [name, rect] : log) {
      if (name.starts_with("row:")) rows.emplace_back(rect.y0, std::stoull(name.substr(4)));
    }
    std::sort(rows.begin(), rows.end());
    std::vector<std::uint64_t> out;
    for (const auto& r : rows) out.push_back(r.second);
    return out;
  }
};

}  // namespace velquor::search_pages::testing
