#pragma once
// The plain values that carry one change from a field editor through the shell into the edit
// history: the edited field, the words that describe the change, the action it belongs to, and
// the record a batch of actions changes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.hpp"
#include "person/entity_ref.hpp"
#include "game_identity/builds.hpp"
#include "write_tracker/memory_write.hpp"

namespace velquor::edit_history {

// The action several changes belong to. Edits whose groups are equal become one history item.
struct ActionGroup {
  std::string key;  // "date:{}:{}", "facility:{}:{}": tells groups apart
  std::string label;
  std::string before;
  std::string after;
};

// Equal when key, label, before and after are equal byte for byte.
bool action_group_eq(const ActionGroup& a, const ActionGroup& b);
inline bool operator==(const ActionGroup& a, const ActionGroup& b) { return action_group_eq(a, b); }

// Covers the same four texts as the equality.
std::size_t action_group_hash(const ActionGroup& group);

struct ChangeDescription {
  std::string label;
  std::string before;
  std::string after;
  std::optional<ActionGroup> group;  // present when the change is one part of a larger action
  friend bool operator==(const ChangeDescription&, const ChangeDescription&) = default;
};

// One changed field as a field editor returns it; the editor has already put `new_bytes` into the
// profile's copy of the record.
struct PendingEdit {
  Bytes old_bytes;  // as read from the game
  Bytes new_bytes;  // same length as old_bytes
  std::string text; // "{label}: {before} → {after}"
  std::optional<ChangeDescription> change;  // absent: the shell forms one from text and bytes
  std::uint64_t address = 0;                // the record's address plus the field's offset
  friend bool operator==(const PendingEdit&, const PendingEdit&) = default;
};

struct WriteRequest {
  write_tracker::MemoryWrite write;
  ChangeDescription change;
  friend bool operator==(const WriteRequest&, const WriteRequest&) = default;
};

// What the user perceives as one change: one history item. An action without writes is dropped.
struct EditAction {
  std::string label;
  std::string before;
  std::string after;
  std::vector<WriteRequest> writes;  // in the order the edits were returned
  friend bool operator==(const EditAction&, const EditAction&) = default;
};

enum class EditTargetKind : std::uint8_t { Player = 0, Staff = 1, Club = 2, Manager = 3 };

// "Jogador", "Funcionários", "Clube", "Técnico (Você)".
std::string_view edit_target_kind_label(EditTargetKind kind);

// The record a batch of actions changes; copied into every history item of the batch.
struct EditBatch {
  std::string title;
  std::optional<std::uint32_t> uid;  // p_uid, s_id or c_uid
  game_identity::GameBuild build;          // the build the record was read under
  person::EntityRef entity;
  EditTargetKind kind = EditTargetKind::Player;
};

}  // namespace velquor::edit_history

template <>
struct std::hash<velquor::edit_history::ActionGroup> {
  std::size_t operator()(const velquor::edit_history::ActionGroup& group) const noexcept {
    return velquor::edit_history::action_group_hash(group);
  }
};
