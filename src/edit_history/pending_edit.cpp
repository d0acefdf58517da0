/*
 * Compares and hashes action groups over the same four texts, so equal groups have equal hashes as
 * unordered containers require, and gives the label of each target kind.
 */
#include "edit_history/pending_edit.hpp"

#include <functional>

namespace velquor::edit_history {

bool action_group_eq(const ActionGroup& a, const ActionGroup& b) {
  return a.key == b.key && a.label == b.label && a.before == b.before && a.after == b.after;
}

std::size_t action_group_hash(const ActionGroup& group) {
  // Each text's length goes in too, so moving characters from one text to the next changes it.
  std::size_t h = 0;
  const auto mix = [&h](std::string_view text) {
    // Mixing in the running hash makes the order of the texts count, so swapping `before` and
    // `after` normally changes the result.
    h ^= std::hash<std::string_view>{}(text) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= text.size() + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  };
  mix(group.key);
  mix(group.label);
  mix(group.before);
  mix(group.after);
  return h;
}

std::string_view edit_target_kind_label(EditTargetKind kind) {
  switch (kind) {
    case EditTargetKind::Player: return "Jogador";
    case EditTargetKind::Staff: return "Funcionários";
    case EditTargetKind::Club: return "Clube";
    case EditTargetKind::Manager: return "Técnico (Você)";
  }
  return "Jogador";
}

}  // namespace velquor::edit_history
