/*
 * Draws the drag value, spinner, cut text, hover text, labels and wrapping rows on the toolkit's
 * current window. A drag value keeps its state between frames in a map keyed by widget id: a press
 * creates the entry, dragging or typing updates it, and `finish_session` turns it into the result
 * just before it is erased. Texts pass through `displayable` before they are measured or drawn, so
 * the measured width belongs to the text that is shown.
 */
#include "ui/widgets.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

#include "ui/look.hpp"
#include "ui/pacing.hpp"
#include "ui/text_fit.hpp"
#include "ui/zoom.hpp"

namespace velquor::ui {
namespace {

// State of one interaction, from the press until the drag ends or the text is committed or
// dropped.
struct LiveDrag {
  DragSession session;
  std::array<char, 256> buffer{};  // the text field's bytes while typing
};

// One entry per drag value being dragged or typed in; normally one, two for the frame in which
// a click moves the keyboard from one field to another.
std::unordered_map<ImGuiID, LiveDrag>& live_drags() {
  static std::unordered_map<ImGuiID, LiveDrag> drags;  // UI thread only
  return drags;
}

// Switches a session to typing, with the field holding the start value's text. `shown` keeps that
// first text, while `text` is refreshed from the buffer in each frame the field is drawn.
void start_typing(LiveDrag& drag, const DragSettings& settings) {
  drag.session.mode = DragSession::Mode::Typing;
  drag.session.shown = shown_text(drag.session.start, settings);
  drag.session.text = drag.session.shown;
  // One byte is kept for the terminator, so at most 255 bytes are copied.
  const std::size_t n = std::min(drag.session.text.size(), drag.buffer.size() - 1);
  std::memcpy(drag.buffer.data(), drag.session.text.data(), n);
  drag.buffer[n] = '\0';
}

// The toolkit's rounding format for a number of decimals.
std::string decimals_format(int decimals) {
  return "%." + std::to_string(std::clamp(decimals, 0, 12)) + "f";
}

}  // namespace

bool any_drag_value_active() { return !live_drags().empty(); }

std::optional<double> drag_value(std::string_view id_text, double value,
                                 const DragSettings& settings) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return std::nullopt;
  ImGuiContext& g = *GImGui;
  const ImGuiStyle& style = g.Style;
  const std::string label(id_text);
  const ImGuiID id = window->GetID(label.c_str());
  auto& drags = live_drags();
  std::optional<double> result;

  // An interaction ends when the widget no longer holds the toolkit's active id, whatever took
  // it (a click elsewhere, another widget, the window losing focus).
  if (auto it = drags.find(id); it != drags.end() && g.ActiveId != id) {
    result = finish_session(it->second.session, settings);
    drags.erase(it);
  }

  // The box is the settings' width, or as wide as its text where that is wider: a number cut off
  // at the box's edge reads as another number.
  const auto held = drags.find(id);
  // During a drag the box is sized by the live value the previous frame left; DragBehavior changes
  // it only further down, once the box has been laid out.
  double shown = held != drags.end() && held->second.session.mode == DragSession::Mode::Dragging
                     ? held->second.session.live
                     : value;
  std::string text = shown_text(shown, settings);
  std::string storage;
  std::string_view view = displayable(text, storage);
  const float text_width = ImGui::CalcTextSize(view.data(), view.data() + view.size()).x;
  const float width = std::max(scaled(settings.width), text_width + style.FramePadding.x * 2.0f);
  const ImVec2 pos = window->DC.CursorPos;
  const ImRect frame_bb(pos, ImVec2(pos.x + width,
                                    pos.y + g.FontSize + style.FramePadding.y * 2.0f));
  ImGui::ItemSize(frame_bb, style.FramePadding.y);
  // A clipped item still hands back the result of a session finished above; its entry is already
  // erased, so the value would otherwise be lost.
  if (!ImGui::ItemAdd(frame_bb, id, &frame_bb, ImGuiItemFlags_Inputable)) return result;
  const bool disabled = (g.CurrentItemFlags & ImGuiItemFlags_Disabled) != 0;
  const bool hovered = ImGui::ItemHoverable(frame_bb, id);

  auto it = drags.find(id);
  if (it == drags.end() && !disabled && hovered && g.IO.MouseClicked[0]) {
    ImGui::SetActiveID(id, window);
    ImGui::SetFocusID(id, window);
    ImGui::FocusWindow(window);
    // Live and start value begin equal; the click test below relies on this to tell a plain click
    // from a drag that changed the number.
    it = drags.emplace(id, LiveDrag{DragSession{DragSession::Mode::Dragging, value, value, {}, {}}})
             .first;
    if (g.IO.KeyCtrl || g.IO.MouseDoubleClicked[0]) start_typing(it->second, settings);
  }
  // A click that did not move the pointer opens the text field.
  if (it != drags.end() && it->second.session.mode == DragSession::Mode::Dragging &&
      g.ActiveId == id && g.IO.MouseReleased[0] &&
      !ImGui::IsMouseDragPastThreshold(0, g.IO.MouseDragThreshold) &&
      it->second.session.live == it->second.session.start) {
    // This has to come before DragBehavior, which gives up the active id when the button is
    // released and would end the session as a drag.
    start_typing(it->second, settings);
    // The button is going up, so there is no press for the text field to react to; the activation
    // request gives it the keyboard instead.
    g.NavActivateId = g.NavActivateInputId = id;
    g.NavActivateFlags = ImGuiActivateFlags_PreferInput;
  }

  if (it != drags.end() && it->second.session.mode == DragSession::Mode::Typing) {
    LiveDrag& drag = it->second;
    const bool enter = ImGui::TempInputText(
        frame_bb, id, label.c_str(), drag.buffer.data(), static_cast<int>(drag.buffer.size()),
        ImGuiInputTextFlags_AutoSelectAll | ImGuiInputTextFlags_EnterReturnsTrue);
    // Copied before the commit below, because `finish_session` reads the session and not the
    // buffer.
    drag.session.text = drag.buffer.data();
    // Enter, or a click elsewhere that took the keyboard: the text is committed now, since the
    // field may not be drawn again (a menu closing on that click). Escape drops it.
    if (enter || g.ActiveId != id) {
      if (g.ActiveId == id) ImGui::ClearActiveID();
      // Escape makes the field give up the active id as well, so it arrives here like a click
      // elsewhere and has to be told apart by its key.
      if (!ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) {
        result = finish_session(drag.session, settings);
      }
      drags.erase(it);
    }
    // The text field has already drawn the box, so the frame and number below are skipped.
    return result;
  }

  const ImU32 frame_col = ImGui::GetColorU32(g.ActiveId == id ? ImGuiCol_FrameBgActive
                                             : hovered        ? ImGuiCol_FrameBgHovered
                                                              : ImGuiCol_FrameBg);
  ImGui::RenderFrame(frame_bb.Min, frame_bb.Max, frame_col, true, style.FrameRounding);

  // Remembers which value `text` was made from, so that it is formatted again only if the drag or
  // its end changes the number.
  const double laid_out = shown;
  shown = value;
  if (it != drags.end()) {
    LiveDrag& drag = it->second;
    const double min = settings.min;
    const double max = settings.max;
    const std::string format = decimals_format(settings.decimals);
    // Divided by the zoom so that the same distance in points gives the same change: at zoom 2
    // each pixel counts half. The floor of 0.01 keeps the divisor above zero.
    const float speed = static_cast<float>(settings.speed) / std::max(current_zoom(), 0.01f);
    ImGui::DragBehavior(id, ImGuiDataType_Double, &drag.session.live, speed, &min, &max,
                        format.c_str(), ImGuiSliderFlags_AlwaysClamp);
    if (g.ActiveId != id) {  // the button went up: the drag is over
      result = finish_session(drag.session, settings);
      drags.erase(it);
      // Without a result the number falls back to the caller's value; with one, the new value
      // shows in this same frame, before the caller has stored it.
      shown = result.value_or(value);
    } else {
      shown = drag.session.live;
    }
  }
  if (shown != laid_out) {
    text = shown_text(shown, settings);
    view = displayable(text, storage);
  }
  ImGui::RenderTextClipped(frame_bb.Min, frame_bb.Max, view.data(), view.data() + view.size(),
                           nullptr, ImVec2(0.5f, 0.5f));
  return result;
}

void spinner(float size) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return;
  const float side = scaled(size);
  const ImVec2 pos = window->DC.CursorPos;
  const ImRect bb(pos, ImVec2(pos.x + side, pos.y + side));
  ImGui::ItemSize(bb);
  if (!ImGui::ItemAdd(bb, 0)) return;
  const float t = static_cast<float>(ImGui::GetTime());
  const ImVec2 centre(pos.x + side * 0.5f, pos.y + side * 0.5f);
  const float radius = side * 0.5f - 1.5f;
  // Six radians per second is one turn in about 1.05 s. The angle comes from the clock, so the
  // speed does not depend on the frame rate.
  const float start = t * 6.0f;
  const float sweep = IM_PI * 1.3f;
  constexpr int kSegments = 24;
  window->DrawList->PathClear();
  // Both ends are included: 24 segments need 25 points.
  for (int i = 0; i <= kSegments; ++i) {
    const float a = start + sweep * static_cast<float>(i) / kSegments;
    window->DrawList->PathLineTo(
        ImVec2(centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius));
  }
  // The stroke is an eighth of the side but at least 1.5: a side of 16 gives 2, and sides below 12
  // stay at 1.5.
  window->DrawList->PathStroke(ImGui::GetColorU32(ImGuiCol_Text), 0, std::max(1.5f, side / 8.0f));
  // Reached only when the item was not clipped, so a spinner scrolled out of view does not keep
  // frames coming.
  request_animation_frame();
}

void truncated_text(std::string_view text, float width, bool hover_always) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return;
  const float available = width > 0.0f ? width : ImGui::GetContentRegionAvail().x;
  std::string storage;
  const std::string_view shown = displayable(text, storage);
  const FittedText fitted = fit_with_ellipsis(shown, available, [](std::string_view s) {
    return ImGui::CalcTextSize(s.data(), s.data() + s.size()).x;
  });
  ImGui::TextUnformatted(fitted.text.data(), fitted.text.data() + fitted.text.size());
  // Must directly follow the text, since `hover_text` tests the item drawn last.
  if (fitted.cut || hover_always) hover_text(shown);
}

void hover_text(std::string_view text, bool when_disabled) {
  if (!ImGui::IsItemHovered(when_disabled ? ImGuiHoveredFlags_AllowWhenDisabled : 0)) return;
  std::string storage;
  const std::string_view shown = displayable(text, storage);
  ImGui::BeginTooltip();
  ImGui::PushTextWrapPos(scaled(480.0f));
  ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
}

void label(std::string_view text, LabelStyle style) {
  std::string storage;
  const std::string_view shown = displayable(text, storage);
  const Visuals v = visuals();
  ImFont* f = nullptr;
  std::optional<Rgba> colour;
  switch (style) {
    case LabelStyle::Plain:
      break;
    case LabelStyle::Strong:
      f = font(FontRole::Bold);
      colour = v.strong_text;
      break;
    case LabelStyle::Weak:
      colour = v.weak_text;
      break;
    case LabelStyle::Heading:
      f = font(FontRole::Heading);
      colour = v.strong_text;
      break;
    case LabelStyle::Warning:
      colour = v.warning_text;
      break;
    case LabelStyle::Error:
      colour = v.error_text;
      break;
  }
  // Font and colour are optional, and each pop repeats its push's condition so that the toolkit's
  // stacks stay balanced.
  if (f) ImGui::PushFont(f);
  if (colour) ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(*colour));
  ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
  if (colour) ImGui::PopStyleColor();
  if (f) ImGui::PopFont();
}

// Construct it where the row begins: both edges are taken from the cursor here, and later items
// are measured against them.
WrapRow::WrapRow()
    : start_x_(ImGui::GetCursorPosX()),
      right_(ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x) {}

void WrapRow::item(float width) {
  if (first_) {
    first_ = false;
    return;
  }
  ImGui::SameLine();
  // SameLine has put the cursor one spacing past the last item; taking that off gives the width in
  // use, and `fits_on_line` adds it back. With start 10, an item of 100 and spacing 8, the cursor
  // is at 118 and `used` is 100; of 200 available, a width of 92 still fits and 93 wraps.
  const float used = ImGui::GetCursorPosX() - ImGui::GetStyle().ItemSpacing.x - start_x_;
  if (!fits_on_line(used, ImGui::GetStyle().ItemSpacing.x, width, right_ - start_x_)) {
    // Ends the line that SameLine had resumed, so the next item starts below without an empty line
    // between.
    ImGui::NewLine();
  }
}

}  // namespace velquor::ui
