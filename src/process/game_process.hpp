#pragma once
// The opened game process with the bounds of its game module: all that the typed and batched
// readers need of the attached game, so they sit below the game's identity.

#include <cstdint>

#include "process/platform/process_handle.hpp"

namespace velquor::process {

struct GameProcess {
  ProcessHandle process;
  std::uint64_t module_base = 0;
  std::uint64_t module_end = 0;  // module_base + the module's size
  std::uint32_t pid = 0;
};

}  // namespace velquor::process
