/*
 * Draws the history window with Dear ImGui and reports what the user clicked. The entry point for
 * the shell builds a context from the application, the window function sets sizes and opens the
 * window, and the page function draws the undo button, the filters and one framed entry per
 * matching item. Texts, reasons and the choice of items come from the history_page module. Widgets
 * write straight into the page state, while clicks on undo or open-profile only fill an action,
 * which goes to the shell after drawing.
 */
#include "history_ui/history_window.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <fmt/format.h>

#include <string>
#include <utility>
#include <variant>

#include "shell/pages.hpp"
#include "ui/look.hpp"
#include "ui/widgets.hpp"
#include "ui/zoom.hpp"

namespace velquor::history_ui {

namespace {

namespace hp = history_page;
using namespace ui::literals;

// Refers to the last item submitted, so it must directly follow that widget. The flag is needed
// because ImGui does not report disabled items as hovered by default, and the "%s" format keeps
// percent signs in the text literal.
void hover_text(std::string_view text) {
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
    ImGui::SetTooltip("%s", std::string(text).c_str());
  }
}

void wrapped(std::string_view text) {
  // Position 0 wraps at the right edge of the window or table column.
  ImGui::PushTextWrapPos(0.0f);
  ui::label(text);
  ImGui::PopTextWrapPos();
}

// One line cut at the rest of the line, the whole text on hover when cut.
void cut(std::string_view text) { ui::truncated_text(text); }

// A button drawn disabled with its reason as hover text and as a label below; true when clicked.
bool reasoned_button(std::string_view text, const hp::ButtonState& state) {
  ImGui::BeginDisabled(!state.enabled);
  const bool clicked = ImGui::Button(std::string(text).c_str());
  ImGui::EndDisabled();
  if (!state.enabled && state.reason) {
    // Comes before the wrapped label, which would otherwise be the last item and take over the
    // hover.
    hover_text(*state.reason);
    wrapped(*state.reason);
  }
  return clicked && state.enabled;
}

void item_status_badge(edit_history::ItemStatus status) {
  const Rgba colour = hp::item_status_colour(status, ui::visuals().dark);
  ImGui::PushStyleColor(ImGuiCol_Text, ui::to_imvec4(colour));
  const std::string_view text = edit_history::item_status_label(status);
  // Passes both ends of the text, since a string_view need not be zero-terminated.
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
}

void before_after(const edit_history::HistoryItem& item) {
  const auto [before, after] = hp::before_after_labels(item.before, item.after);
  cut(before);
  cut(after);
}

// Writes three plain lines at the cursor; the caller places them inside the open technical
// section, not in a tooltip.
void history_write_hover(const hp::GroupLines& group) {
  ui::label(group.address);
  ui::label(group.raw_before);
  ui::label(group.raw_after);
}

void history_attempts_view(const edit_history::HistoryItem& item) {
  // Rebuilt on each frame, but only while the item's details are open, as the caller gets here
  // from inside the tree node.
  const hp::AttemptsView view = hp::history_attempts_view(item);
  wrapped(hp::kAttemptsNotice);
  if (view.ended) wrapped(*view.ended);
  if (view.note) wrapped(*view.note);
  for (std::size_t i = 0; i < view.groups.size(); ++i) {
    const hp::GroupLines& group = view.groups[i];
    ImGui::Separator();
    cut(group.heading);
    cut(group.before);
    cut(group.after);
    for (const hp::AttemptLines& attempt : group.attempts) {
      ui::label(attempt.heading);
      if (attempt.finished) ui::label(*attempt.finished);
      if (attempt.message) cut(*attempt.message);
    }
    // Every group uses the same technical id, so the index keeps their open states apart within
    // one item.
    ImGui::PushID(static_cast<int>(i));
    // ImGui takes the id from the part after ###, so the visible title can change without closing
    // the section.
    const std::string title = fmt::format("{}###{}", hp::kTechnicalSection, hp::kTechnicalId);
    if (ImGui::TreeNode(title.c_str())) {
      history_write_hover(group);
      // TreePop belongs only to a node that returned true, whereas PopID below runs either way.
      ImGui::TreePop();
    }
    ImGui::PopID();
  }
}

// The row's texts, the open-profile button and the details; `width` is the row's inner width.
void history_item_details(const edit_history::HistoryItem& item,
                          const hp::HistoryPageContext& context, float width,
                          hp::HistoryPageAction& action) {
  const std::string time = hp::format_utc_timestamp(item.created);
  const std::string kind_uid = hp::kind_and_uid_text(item);
  if (hp::stacked_row(width)) {
    ui::label(time);
    ImGui::SameLine();
    item_status_badge(item.status);
    cut(item.title);
    cut(kind_uid);
    cut(item.label);
    before_after(item);
  } else if (ImGui::BeginTable("history_row", 4, ImGuiTableFlags_SizingStretchSame,
                               ImVec2(width, 0.0f))) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    cut(time);
    item_status_badge(item.status);
    ImGui::TableNextColumn();
    cut(item.title);
    cut(kind_uid);
    ImGui::TableNextColumn();
    cut(item.label);
    ImGui::TableNextColumn();
    before_after(item);
    ImGui::EndTable();
  }
  if (reasoned_button(hp::kOpenProfileButton, hp::open_profile_button(item, context))) {
    // Written only on a click, so an action chosen earlier in the frame otherwise survives.
    action = hp::open_profile_action(item);
  }
  const std::string details = fmt::format("{}###{}", hp::kDetailsSection, hp::kDetailsId);
  if (ImGui::TreeNode(details.c_str())) {
    history_attempts_view(item);
    ImGui::TreePop();
  }
}

// A framed group with an inner margin, as wide as the rest of the line.
void framed_item(const edit_history::HistoryItem& item, const hp::HistoryPageContext& context,
                 hp::HistoryPageAction& action) {
  // The contents are drawn first at an offset of one margin, because the border's height is known
  // only once the group has ended.
  const float margin = ui::scaled(hp::kItemFrameMargin);
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float outer = ImGui::GetContentRegionAvail().x;
  const float inner = outer - 2.0f * margin;
  ImGui::SetCursorScreenPos(ImVec2(start.x + margin, start.y + margin));
  ImGui::BeginGroup();
  ImGui::PushItemWidth(inner);
  // The wrap position is relative to the window, unlike the screen coordinates used for the frame,
  // hence GetCursorPosX.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + inner);
  history_item_details(item, context, inner, action);
  ImGui::PopTextWrapPos();
  ImGui::PopItemWidth();
  ImGui::EndGroup();
  // After EndGroup the whole group counts as the last item; this must be read before another item
  // is submitted.
  const float bottom = ImGui::GetItemRectMax().y + margin;
  const ImGuiStyle& style = ImGui::GetStyle();
  // Only an outline, so drawing it after the contents hides nothing.
  ImGui::GetWindowDrawList()->AddRect(start, ImVec2(start.x + outer, bottom),
                                      ImGui::GetColorU32(ImGuiCol_Border), style.FrameRounding);
  ImGui::SetCursorScreenPos(ImVec2(start.x, bottom));
  // Moving the cursor alone does not grow the scrollable area; this empty item claims the lower
  // margin and the gap before the next entry.
  ImGui::Dummy(ImVec2(outer, ui::scaled(hp::kSpaceAfterItem)));
}

void history_filters(hp::HistoryPageState& state) {
  const std::string combo = fmt::format("##{}", hp::kStatusComboId);
  const std::string shown(hp::status_filter_entry(state.status_filter));
  // As wide as the longest entry.
  const std::string widest(hp::status_filter_entry(hp::HistoryStatusFilter::NeedsAttention));
  // Adds the arrow button, which is as wide as the frame is high, and the padding on both sides of
  // the text. The width thus stays the same whichever entry is chosen.
  ImGui::SetNextItemWidth(ImGui::CalcTextSize(widest.c_str()).x +
                          ImGui::GetFrameHeight() + 2.0f * ImGui::GetStyle().FramePadding.x);
  if (ImGui::BeginCombo(combo.c_str(), shown.c_str())) {
    for (const hp::HistoryStatusFilter filter : hp::kStatusFilters) {
      const std::string entry(hp::status_filter_entry(filter));
      if (ImGui::Selectable(entry.c_str(), filter == state.status_filter)) {
        state.status_filter = filter;
      }
    }
    ImGui::EndCombo();
  }
  ImGui::SameLine();
  ImGui::Checkbox(std::string(hp::kOnlyCurrentToggle).c_str(), &state.only_current);
  ImGui::SameLine();
  ImGui::Checkbox(std::string(hp::kIncludeEndedToggle).c_str(), &state.include_ended);
}

}  // namespace

// The filters are drawn before the matches are computed, so a change of text, status or checkbox
// affects the list in the same frame.
hp::HistoryPageAction history_page(hp::HistoryPageState& state,
                                   std::span<const edit_history::HistoryItem> items,
                                   const hp::HistoryPageContext& context) {
  hp::HistoryPageAction action;
  const hp::ButtonState undo = hp::undo_button(context);
  if (reasoned_button(hp::kUndoButton, undo)) action = hp::UndoLast{};
  if (undo.enabled) {
    if (const std::optional<std::string> next = hp::next_undo_text(context)) {
      ui::truncated_text(*next, 0.0f, true);
    }
  }
  ImGui::Dummy(ImVec2(0.0f, ui::scaled(hp::kSpaceAfterUndo)));
  // A negative width stretches the field to the right edge.
  ImGui::SetNextItemWidth(-1.0f);
  ImGui::InputTextWithHint("##history_query", std::string(hp::kSearchHint).c_str(), &state.query);
  history_filters(state);
  ImGui::Separator();

  const std::vector<const edit_history::HistoryItem*> matches =
      hp::history_matches(state, context, items);
  if (const std::optional<std::string_view> empty =
          hp::history_empty_state(items.size(), matches.size())) {
    wrapped(*empty);
    // Leaves before the child region is begun, so nothing is left unbalanced, and still passes on
    // an undo click from above.
    return action;
  }
  // Fills the rest of the window and scrolls by itself, which keeps the undo button and filters in
  // view. EndChild is required whatever BeginChild returns.
  ImGui::BeginChild("history_list", ImVec2(0.0f, 0.0f));
  for (const edit_history::HistoryItem* item : matches) {
    // The id comes from the item, not its place in the list, so opened details stay with their
    // item when filtering or new edits move it.
    const std::string scope = fmt::format("{}:{}", item->session_id, item->action_id);
    ImGui::PushID(scope.c_str());
    framed_item(*item, context, action);
    ImGui::PopID();
  }
  ImGui::EndChild();
  return action;
}

hp::HistoryPageAction show_history_window(hp::HistoryPageState& state,
                                          std::span<const edit_history::HistoryItem> items,
                                          const hp::HistoryPageContext& context) {
  if (!state.open) return {};
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const hp::WindowSizes sizes = hp::history_window_sizes(viewport->WorkSize.x, viewport->WorkSize.y);
  // The default size applies only when ImGui has no stored size for the window; the limits below
  // are set anew each frame and follow the current work area.
  ImGui::SetNextWindowSize(ImVec2(sizes.default_width, sizes.default_height),
                           ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSizeConstraints(ImVec2(sizes.min_width, 0.0f),
                                      ImVec2(sizes.max_width, sizes.max_height));
  hp::HistoryPageAction action;
  // The close button clears state.open through this pointer, which takes effect at the next call.
  // A collapsed window returns false and skips the page, but End must still run.
  if (ImGui::Begin(std::string(hp::kWindowTitle).c_str(), &state.open)) {
    action = history_page(state, items, context);
  }
  ImGui::End();
  return action;
}

void show_history_window(shell::App& app, shell::FrameRequests& requests) {
  if (!app.history_window.open) return;
  // Kept in a local because the context stores only a pointer to it, which has to stay valid until
  // the window is drawn.
  const std::optional<edit_history::EditBatch> current = shell::current_edit_batch(app);
  const hp::HistoryPageContext context =
      shell::history_context(app, current ? &*current : nullptr);
  // The shell receives the action only after drawing has finished, so no click is acted on while
  // the items are being listed.
  shell::take_history_action(
      requests, show_history_window(app.history_window, app.edit_history.items, context));
}

}  // namespace velquor::history_ui
