/*
 * Wraps toolkit calls into text fields, tooltips, coloured labels and frameless buttons that take
 * string views and unscaled point sizes. Each text goes through the font filter in shown before it
 * is measured or drawn, so widths and output agree. The field and the button also report their
 * rectangle to one shared log, which is off while its pointer is null. That report has to follow
 * its widget directly, because it reads the toolkit's last item.
 */
#include "search_pages/page_widgets.hpp"

#include "search_pages/search_pages.hpp"
#include "ui/look.hpp"
#include "ui/zoom.hpp"

namespace velquor::search_pages {

namespace {
ItemLog* g_item_log = nullptr;  // UI thread only

// Lets the toolkit grow the string as the user types, so no length is cut off.
int grow_string(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* text = static_cast<std::string*>(data->UserData);
    // The length leaves out the terminator, which std::string keeps by itself. Resizing may move
    // the characters, so the toolkit must be given the new address before it goes on writing.
    text->resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = text->data();
  }
  return 0;
}
}  // namespace

// Only the pointer is kept. The caller owns the map and must pass null before destroying it.
void set_item_log(ItemLog* log) { g_item_log = log; }

namespace detail {

std::string shown(std::string_view text) {
  std::string storage;
  // The view may point into the local storage, so it is copied into a string before that storage
  // goes away.
  return std::string(ui::displayable(text, storage));
}

// A name noted again replaces its earlier rectangle.
void note_item(std::string_view name) {
  if (g_item_log == nullptr) return;
  const ImVec2 a = ImGui::GetItemRectMin();
  const ImVec2 b = ImGui::GetItemRectMax();
  (*g_item_log)[std::string(name)] = ItemRect{a.x, a.y, b.x, b.y};
}

bool text_field(std::string_view id, std::string& text, float width, std::string_view hint) {
  const std::string label = "##" + std::string(id);
  const std::string hint_text = shown(hint);
  ImGui::SetNextItemWidth(ui::scaled(width));
  // The buffer size counts the terminator, hence capacity plus one. The string's address travels
  // along so that grow_string can enlarge it.
  const bool edited = ImGui::InputTextWithHint(label.c_str(), hint_text.c_str(), text.data(),
                                               text.capacity() + 1,
                                               ImGuiInputTextFlags_CallbackResize, grow_string,
                                               &text);
  note_item(id);
  return edited;
}

void hover_text(std::string_view text) {
  if (!ImGui::IsItemHovered()) return;
  const std::string s = shown(text);
  ImGui::BeginTooltip();
  ImGui::PushTextWrapPos(ui::scaled(480.0f));
  ImGui::TextUnformatted(s.data(), s.data() + s.size());
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
}

void coloured_label(std::string_view text, Rgba colour) {
  const std::string s = shown(text);
  ImGui::PushStyleColor(ImGuiCol_Text, ui::to_imvec4(colour));
  ImGui::TextUnformatted(s.data(), s.data() + s.size());
  ImGui::PopStyleColor();
}

bool frameless_button(std::string_view text, std::string_view id, float width, float height,
                      Rgba colour, float align_x) {
  const std::string label = shown(text) + "##" + std::string(id);
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_Text, ui::to_imvec4(colour));
  ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, ImVec2(align_x, 0.5f));
  const bool clicked = ImGui::Button(label.c_str(), ImVec2(ui::scaled(width), ui::scaled(height)));
  ImGui::PopStyleVar();
  // The count must equal the four colours pushed above, or later widgets inherit the transparent
  // style.
  ImGui::PopStyleColor(4);
  note_item(std::string("header:") + std::string(id));
  return clicked;
}

float text_width(std::string_view text) {
  const std::string s = shown(text);
  return ImGui::CalcTextSize(s.data(), s.data() + s.size()).x;
}

}  // namespace detail
}  // namespace velquor::search_pages
