#pragma once
// Small builders for edit-history tests: actions of one-byte writes at known addresses, a fixed
// record, a clock the test moves, and a compact text of every attempt's status.

#include <cstdint>
#include <string>
#include <vector>

#include "edit_history/change_description.hpp"
#include "edit_history/edit_history.hpp"

namespace velquor::edit_history::testing {

// Group g of action a writes at kBase + 0x100 * a + g, from a to a + g + 1.
inline constexpr std::uint64_t kBase = 0x20000000;

inline std::uint64_t address_of(std::uint64_t action, std::uint64_t group) {
  return kBase + 0x100 * action + group;
}

inline WriteRequest one_byte_request(std::uint64_t action, std::uint64_t group) {
  WriteRequest request;
  const auto before = static_cast<std::uint8_t>(action);
  const auto after = static_cast<std::uint8_t>(action + group + 1);
  request.write.description = fmt::format("Campo {}: {} → {}", group, before, after);
  request.write.old_bytes = {before};
  request.write.new_bytes = {after};
  request.write.address = address_of(action, group);
  request.change = describe_change_u8(fmt::format("Campo {}", group), before, after);
  return request;
}

// Action number `action` (only used to place its writes) with `writes` writes.
inline EditAction action_of(std::uint64_t action, std::size_t writes) {
  EditAction out{fmt::format("Ação {}", action), "antes", "depois", {}};
  for (std::size_t g = 0; g < writes; ++g) out.writes.push_back(one_byte_request(action, g));
  return out;
}

inline EditBatch player_batch() {
  EditBatch batch;
  batch.title = "Zé Ninguém";
  batch.uid = 12345;
  batch.entity = person::EntityRef{0x30000000, 7};
  batch.kind = EditTargetKind::Player;
  return batch;
}

// A history whose clock returns *now, which the test moves.
inline EditHistory history_with_clock(const WallTime* now) {
  EditHistory history = edit_history_new();
  history.clock = [now] { return *now; };
  return history;
}

// "A" awaiting, "C" confirmed, "R" refused, "U" unknown, "I" interrupted; attempts joined by ",",
// groups by "|".
inline std::string attempt_codes(const HistoryItem& item) {
  std::string out;
  for (const HistoryGroup& group : item.groups) {
    if (!out.empty()) out += '|';
    for (std::size_t a = 0; a < group.attempts.size(); ++a) {
      if (a > 0) out += ',';
      out += "ACRUI"[static_cast<std::size_t>(group.attempts[a].status)];
    }
  }
  return out;
}

inline std::vector<std::uint64_t> addresses_of(const std::vector<write_tracker::SubmittedWrite>& w) {
  std::vector<std::uint64_t> out;
  for (const auto& write : w) out.push_back(write.address);
  return out;
}

// Pending reports and tracked writes always name the same writes.
inline bool maps_in_step(const EditHistory& history) {
  if (history.pending_reports.size() != history.tracker.writes.size()) return false;
  for (const auto& [id, report] : history.pending_reports) {
    if (!history.tracker.writes.contains(id)) return false;
  }
  return true;
}

}  // namespace velquor::edit_history::testing
