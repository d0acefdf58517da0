/*
 * Hashes names into ids, with seed 0 for fixed ones and the current id stack for scoped ones.
 */
#include "ui/store_id.hpp"

#include <imgui.h>
#include <imgui_internal.h>

namespace velquor::ui {

std::uint32_t fixed_store_id(std::string_view name) {
  return ImHashStr(name.data(), name.size(), 0);
}

std::uint32_t scoped_store_id(std::string_view name) {
  return ImGui::GetID(name.data(), name.data() + name.size());
}

}  // namespace velquor::ui
