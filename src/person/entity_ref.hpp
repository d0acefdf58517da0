#pragma once
// The identity of one game record, sent with the profile load commands and kept in the loaded
// profile.

#include <cstdint>

namespace velquor::person {

struct EntityRef {
  std::uint64_t address = 0;  // the record in game memory (the pointer held in its array)
  std::uint64_t index = 0;    // the record's slot in its entity's pointer array
  friend bool operator==(const EntityRef&, const EntityRef&) = default;
};

}  // namespace velquor::person
