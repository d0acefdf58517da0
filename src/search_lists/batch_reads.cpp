#include "search_lists/batch_reads.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <array>
#include <limits>
#include <numeric>
#include <utility>

#include "core/bytes.hpp"
#include "core/text.hpp"
#include "person/game_structures.hpp"
#include "process/memory.hpp"
#include "process/readers.hpp"

namespace velquor::search_lists {

namespace {

// The last address at which a pointer slot's 8 bytes still lie in user space.
constexpr std::uint64_t kLastPointerSlot = 0x7FFFFFFFFFF6;
// A name record's string: its length word and at most 64 bytes, in one read.
constexpr std::size_t kNameBlock = 4 + person::kNameRecordMaxLength;

std::optional<std::string> utf8_text(const std::uint8_t* bytes, std::size_t length) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), length);
  if (utf8_error(text)) return std::nullopt;
  return std::string(text);
}

bool game_string_address(std::uint64_t address) {
  return address >= process::kNamePointerMin && address <= process::kNamePointerMax;
}

}  // namespace

// --- ReadBatch ---------------------------------------------------------------------------------

std::size_t ReadBatch::add(std::uint64_t address, std::span<std::uint8_t> out) {
  pieces_.push_back(process::ReadPiece{address, out});
  return pieces_.size() - 1;
}

void ReadBatch::run(const process::ProcessHandle& process) {
  ok_.assign(pieces_.size(), 1);
  if (pieces_.empty()) return;
  for (const process::PieceFailure& failure : process::read_memory_scatter(process, pieces_)) {
    ok_[failure.index] = 0;
  }
}

void ReadBatch::clear() {
  pieces_.clear();
  ok_.clear();
}

// --- Words -------------------------------------------------------------------------------------

std::vector<std::optional<std::uint64_t>> read_words(const process::ProcessHandle& process,
                                                     std::span<const std::uint64_t> addresses) {
  Bytes buffer(addresses.size() * 8);
  ReadBatch batch;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    batch.add(addresses[i], std::span(buffer).subspan(i * 8, 8));
  }
  batch.run(process);
  std::vector<std::optional<std::uint64_t>> words(addresses.size());
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    if (batch.ok(i)) words[i] = load_le_unchecked<std::uint64_t>(buffer.data() + i * 8);
  }
  return words;
}

std::vector<std::optional<std::uint64_t>> read_shared_words(
    const process::ProcessHandle& process, std::span<const std::uint64_t> addresses) {
  auto t0 = std::chrono::steady_clock::now();
  std::vector<std::uint64_t> distinct(addresses.begin(), addresses.end());
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  auto t1 = std::chrono::steady_clock::now();
  const std::vector<std::optional<std::uint64_t>> read = read_words(process, distinct);
  auto t2 = std::chrono::steady_clock::now();
  std::vector<std::optional<std::uint64_t>> words(addresses.size());
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    const auto at = std::lower_bound(distinct.begin(), distinct.end(), addresses[i]);
    words[i] = read[static_cast<std::size_t>(at - distinct.begin())];
  }
  auto t3 = std::chrono::steady_clock::now();
  if (addresses.size() > 100000) std::fprintf(stderr, "  shared %zu->%zu sort %.0f read %.0f map %.0f\n", addresses.size(), distinct.size(),
    std::chrono::duration<double>(t1-t0).count()*1000, std::chrono::duration<double>(t2-t1).count()*1000, std::chrono::duration<double>(t3-t2).count()*1000);
  return words;
}

// --- Strings -----------------------------------------------------------------------------------

std::vector<std::optional<std::string>> read_game_strings(const process::ProcessHandle& process,
                                                          std::span<const std::uint64_t> addresses) {
  constexpr std::size_t block = process::kGameStringBlock;
  std::vector<std::optional<std::string>> texts(addresses.size());
  std::vector<std::size_t> asked;  // index of each piece's address
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    if (game_string_address(addresses[i])) asked.push_back(i);
  }
  Bytes buffer(asked.size() * block);
  ReadBatch batch;
  for (std::size_t k = 0; k < asked.size(); ++k) {
    batch.add(addresses[asked[k]], std::span(buffer).subspan(k * block, block));
  }
  batch.run(process);
  for (std::size_t k = 0; k < asked.size(); ++k) {
    if (!batch.ok(k)) continue;
    const std::uint8_t* bytes = buffer.data() + k * block;
    const auto length = load_le_unchecked<std::uint32_t>(bytes);
    if (length < 1 || length > process::kGameStringMaxLength) continue;
    texts[asked[k]] = utf8_text(bytes + 4, length);
  }
  return texts;
}

void NameTexts::fetch(const process::ProcessHandle& process,
                      std::span<const std::uint64_t> records) {
  wanted_.clear();
  for (const std::uint64_t record : records) {
    if (!person::is_plausible_span(record, 8)) continue;  // read_name_record_text reads nothing
    if (known_.try_emplace(record).second) wanted_.push_back(record);
  }
  if (wanted_.empty()) return;

  const std::vector<std::optional<std::uint64_t>> strings = read_words(process, wanted_);
  std::vector<std::size_t> asked;
  for (std::size_t i = 0; i < wanted_.size(); ++i) {
    if (strings[i] && person::is_plausible_span(*strings[i], kNameBlock)) asked.push_back(i);
  }
  Bytes buffer(asked.size() * kNameBlock);
  ReadBatch batch;
  for (std::size_t k = 0; k < asked.size(); ++k) {
    batch.add(*strings[asked[k]], std::span(buffer).subspan(k * kNameBlock, kNameBlock));
  }
  batch.run(process);
  for (std::size_t k = 0; k < asked.size(); ++k) {
    if (!batch.ok(k)) continue;
    const std::uint8_t* bytes = buffer.data() + k * kNameBlock;
    const auto length = load_le_unchecked<std::uint32_t>(bytes);
    if (length < 1 || length > person::kNameRecordMaxLength) continue;
    known_[wanted_[asked[k]]] = utf8_text(bytes + 4, length);
  }
}

const std::optional<std::string>& NameTexts::text(std::uint64_t record) const {
  static const std::optional<std::string> none;
  const auto found = known_.find(record);
  return found == known_.end() ? none : found->second;
}

// --- Relation chains ---------------------------------------------------------------------------

std::vector<const fields::RelationDef*> relation_chain(std::span<const fields::RelationDef> relations,
                                                       std::string_view name) {
  const auto first_named = [&](std::string_view wanted) -> const fields::RelationDef* {
    for (const fields::RelationDef& r : relations) {
      if (r.name == wanted) return &r;
    }
    return nullptr;
  };
  std::vector<const fields::RelationDef*> chain;
  const fields::RelationDef* relation = first_named(name);
  while (relation != nullptr) {
    // The chain reader gives up past as many links as the list has (a list with a cycle).
    if (chain.size() == relations.size()) return {};
    chain.push_back(relation);
    if (relation->parent.empty()) {
      std::reverse(chain.begin(), chain.end());
      return chain;
    }
    relation = first_named(relation->parent);
  }
  return {};
}

std::vector<std::optional<std::uint64_t>> resolve_chains(
    const process::ProcessHandle& process, std::span<const fields::RelationDef* const> chain,
    std::span<const ChainStart> starts) {
  std::vector<std::optional<std::uint64_t>> result(starts.size());
  if (chain.empty()) return result;

  // The slot each live start reads next, and the starts still on their way.
  std::vector<std::size_t> live;
  std::vector<std::uint64_t> slots;
  std::vector<std::size_t> to_read;       // positions in `live` whose root word must be read
  std::vector<std::uint64_t> read_slots;  // their slots
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const ChainStart& start = starts[i];
    if (!person::is_plausible_address(start.record)) continue;
    const auto slot = person::checked_add(start.record, start.root_offset);
    if (!slot || *slot > kLastPointerSlot) continue;
    if (!start.root_word) {
      to_read.push_back(live.size());
      read_slots.push_back(*slot);
    }
    live.push_back(i);
    slots.push_back(start.root_word.value_or(0));
  }
  {
    const std::vector<std::optional<std::uint64_t>> words = read_words(process, read_slots);
    std::vector<std::uint8_t> failed(live.size(), 0);
    for (std::size_t k = 0; k < to_read.size(); ++k) {
      if (words[k]) {
        slots[to_read[k]] = *words[k];
      } else {
        failed[to_read[k]] = 1;
      }
    }
    // `slots` now holds each live start's first pointer.
    std::size_t kept = 0;
    for (std::size_t j = 0; j < live.size(); ++j) {
      if (failed[j] || !person::is_plausible_address(slots[j])) continue;
      live[kept] = live[j];
      slots[kept] = slots[j];
      ++kept;
    }
    live.resize(kept);
    slots.resize(kept);
  }

  // Each further link: slot = the previous pointer + the link's offset. Many records share the
  // objects further down (players of one team), so each distinct slot is read once.
  for (std::size_t level = 1; level < chain.size(); ++level) {
    std::vector<std::uint64_t> next_slots;
    std::vector<std::size_t> next_live;
    next_slots.reserve(live.size());
    next_live.reserve(live.size());
    for (std::size_t j = 0; j < live.size(); ++j) {
      const auto slot = person::checked_add(slots[j], chain[level]->pointer_offset);
      if (!slot || *slot > kLastPointerSlot) continue;
      next_live.push_back(live[j]);
      next_slots.push_back(*slot);
    }
    const std::vector<std::optional<std::uint64_t>> words = read_shared_words(process, next_slots);
    live.clear();
    slots.clear();
    for (std::size_t j = 0; j < next_live.size(); ++j) {
      if (!words[j] || !person::is_plausible_address(*words[j])) continue;
      live.push_back(next_live[j]);
      slots.push_back(*words[j]);
    }
  }
  for (std::size_t j = 0; j < live.size(); ++j) result[live[j]] = slots[j];
  return result;
}

}  // namespace velquor::search_lists
