#pragma once
// A save full of what game memory can hold besides good records: elements that are no pointers
// or point into freed memory, records cut short, player-coach and human-manager objects, names
// shared, missing, too long or not UTF-8, strings at the end of their mapping, broken team and
// contract chains, clubs without names, reduced finance objects. Laid out from literal offsets
// with a seeded generator, so that the batched build can be compared with the per-record one.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "fixture/fake_process.hpp"
#include "fixture/save_builder.hpp"
#include "game_identity/builds.hpp"
#include "search_lists/search_lists.hpp"

namespace velquor::search_lists::testing {

struct MessySaveSpec {
  const game_identity::RecordedBuild* build = nullptr;
  // A map of the test's instead of the recorded one.
  std::optional<game_identity::ModuleAddresses> addresses;
  std::uint32_t seed = 1;
  std::uint64_t humans = 400;  // array elements; the distinct records repeat
  std::uint64_t staff = 200;
  std::uint64_t clubs = 40;
  // Puts the first FM27 staff record at 0x10000, the lowest address a record may have. Windows
  // never maps the first 64 KiB, so a real process there cannot hold it.
  bool record_at_lowest_address = true;
};

struct MessySave {
  fixture::SaveBuilder save;
  SaveArrays arrays;
  // Faults to put on the fake process once the save is loaded into it.
  std::vector<std::function<void(fixture::FakeProcess&)>> faults;

  // Loads the save into a new fake process of `api` with its faults, and attaches to it.
  game_identity::AttachedGame attach(fixture::FakeProcessApi& api, std::uint32_t pid = 4242) const;
};

MessySave build_messy_save(const MessySaveSpec& spec);

}  // namespace velquor::search_lists::testing
