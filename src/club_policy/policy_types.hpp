#pragma once
// The records of the contract-policy trial: which club it is about, what the preview read, the
// guard that travels with every Apply and Undo, and what a guarded write came to.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.hpp"

namespace velquor::club_policy {

// One club record as the user sees it: the pointer held in its slot of the clubs array, that slot
// and its c_uid.
struct ClubIdentity {
  std::uint64_t address = 0;
  std::uint64_t index = 0;
  std::uint32_t uid = 0;
  friend bool operator==(const ClubIdentity&, const ClubIdentity&) = default;
};

// One read of game memory that a later decision rests on, kept so it can be read again.
struct PolicyWitness {
  Bytes bytes;
  std::string label;
  std::uint64_t address = 0;
  friend bool operator==(const PolicyWitness&, const PolicyWitness&) = default;
};

// Everything a later write needs to prove the game is still as the preview saw it. Built only by
// the preview and never changed afterwards.
struct PolicyGuard {
  std::vector<PolicyWitness> witnesses;  // in reading order
  std::uint64_t session = 0;             // the worker's policy session value at the preview
  ClubIdentity club;
  std::uint64_t info_witness = 0;  // index of the "club info" witness
  std::uint64_t policy_offset = 0;
  std::uint32_t pid = 0;
  std::uint8_t original = 0;
  std::uint8_t proposed = 0;
  friend bool operator==(const PolicyGuard&, const PolicyGuard&) = default;
};

struct PolicyPreview {
  Bytes observed;  // the policy table as read
  PolicyGuard guard;
  ClubIdentity club;
  std::uint8_t original = 0;
  std::uint8_t proposed = 0;
  friend bool operator==(const PolicyPreview&, const PolicyPreview&) = default;
};

enum class PolicyOutcomeKind : std::uint8_t { Confirmed, NotConfirmed, Refused };

// The result of one Apply or Undo: an optional note (confirmed) or a text, and whether memory may
// have been written.
struct PolicyOutcome {
  std::expected<std::optional<std::string>, std::string> result;
  bool written = false;

  static PolicyOutcome confirmed(std::optional<std::string> note) {
    return {std::move(note), true};
  }
  static PolicyOutcome not_confirmed(std::string text) {
    return {std::unexpected(std::move(text)), true};
  }
  static PolicyOutcome refused(std::string text) {
    return {std::unexpected(std::move(text)), false};
  }

  PolicyOutcomeKind kind() const {
    if (result) return PolicyOutcomeKind::Confirmed;
    return written ? PolicyOutcomeKind::NotConfirmed : PolicyOutcomeKind::Refused;
  }
  friend bool operator==(const PolicyOutcome&, const PolicyOutcome&) = default;
};

}  // namespace velquor::club_policy
