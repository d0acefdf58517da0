#include "search_lists/batch_reads.hpp"

#include <algorithm>
#include <limits>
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

// --- FieldReads --------------------------------------------------------------------------------

void FieldReads::run(const process::ProcessHandle& process, std::span<const std::uint64_t> objects,
                     std::span<const FieldSpec> fields) {
  // Fields further apart are not worth the bytes between them.
  constexpr std::uint64_t kMergeSpan = 4096;
  fields_.assign(fields.begin(), fields.end());
  ok_.assign(objects.size() * fields.size(), 0);
  start_.assign(objects.size(), 0);
  if (fields.empty()) return;
  low_ = fields.front().offset;
  std::uint64_t high = 0;
  for (const FieldSpec& f : fields) {
    low_ = std::min(low_, f.offset);
    high = std::max(high, f.offset + f.size);
  }
  const std::uint64_t span = high - low_;
  buffer_.assign(static_cast<std::size_t>(span * objects.size()), 0);
  for (std::size_t i = 0; i < objects.size(); ++i) start_[i] = static_cast<std::size_t>(i * span);

  const auto field_address = [&](std::size_t i, const FieldSpec& f) {
    return add_checked(objects[i], f.offset);
  };
  const auto field_out = [&](std::size_t i, const FieldSpec& f) {
    return std::span(buffer_).subspan(start_[i] + static_cast<std::size_t>(f.offset - low_), f.size);
  };

  ReadBatch whole;
  std::vector<std::size_t> merged;  // objects read with one piece
  std::vector<std::size_t> single;  // objects read field by field
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const auto first = add_checked(objects[i], low_);
    if (span <= kMergeSpan && first && *first <= std::numeric_limits<std::uint64_t>::max() - span) {
      whole.add(*first, std::span(buffer_).subspan(start_[i], static_cast<std::size_t>(span)));
      merged.push_back(i);
    } else {
      single.push_back(i);
    }
  }
  whole.run(process);
  for (std::size_t k = 0; k < merged.size(); ++k) {
    if (!whole.ok(k)) {
      single.push_back(merged[k]);
      continue;
    }
    for (std::size_t f = 0; f < fields.size(); ++f) ok_[merged[k] * fields.size() + f] = 1;
  }

  ReadBatch pieces;
  std::vector<std::size_t> slot;  // object x field of each piece
  for (const std::size_t i : single) {
    for (std::size_t f = 0; f < fields.size(); ++f) {
      const auto at = field_address(i, fields[f]);
      if (!at) continue;
      pieces.add(*at, field_out(i, fields[f]));
      slot.push_back(i * fields.size() + f);
    }
  }
  pieces.run(process);
  for (std::size_t k = 0; k < slot.size(); ++k) ok_[slot[k]] = pieces.ok(k) ? 1 : 0;
}

// --- Close pieces ------------------------------------------------------------------------------

std::vector<std::uint8_t> read_close_pieces(const process::ProcessHandle& process,
                                            std::span<const process::ReadPiece> pieces) {
  // A gap costs its bytes; a piece of its own costs far more than this many.
  constexpr std::uint64_t kMaxGap = 256;
  constexpr std::uint64_t kMaxSpan = 1 << 16;
  std::vector<std::uint8_t> ok(pieces.size(), 0);
  std::vector<std::size_t> order;
  order.reserve(pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].address <= ~std::uint64_t{0} - pieces[i].out.size()) {
      order.push_back(i);
    } else {
      std::fill(pieces[i].out.begin(), pieces[i].out.end(), std::uint8_t{0});
    }
  }
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return pieces[a].address < pieces[b].address;
  });

  struct Group {
    std::size_t first = 0, last = 0;  // in `order`, inclusive
    std::uint64_t start = 0, end = 0;
  };
  std::vector<Group> groups;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const process::ReadPiece& piece = pieces[order[k]];
    const std::uint64_t end = piece.address + piece.out.size();
    if (!groups.empty()) {
      Group& g = groups.back();
      if (piece.address <= g.end + kMaxGap && std::max(g.end, end) - g.start <= kMaxSpan) {
        g.last = k;
        g.end = std::max(g.end, end);
        continue;
      }
    }
    groups.push_back(Group{k, k, piece.address, end});
  }

  std::size_t merged_bytes = 0;
  for (const Group& g : groups) {
    if (g.first != g.last) merged_bytes += static_cast<std::size_t>(g.end - g.start);
  }
  Bytes merged(merged_bytes);
  ReadBatch batch;
  std::vector<std::size_t> group_of;  // each piece of the batch: its group, or none for a lone one
  std::vector<std::size_t> at;        // a merged group's bytes in `merged`
  constexpr std::size_t kLone = std::numeric_limits<std::size_t>::max();
  std::size_t next = 0;
  for (std::size_t gi = 0; gi < groups.size(); ++gi) {
    const Group& g = groups[gi];
    if (g.first == g.last) {
      batch.add(pieces[order[g.first]].address, pieces[order[g.first]].out);
      group_of.push_back(kLone);
      at.push_back(0);
      continue;
    }
    const auto length = static_cast<std::size_t>(g.end - g.start);
    batch.add(g.start, std::span(merged).subspan(next, length));
    group_of.push_back(gi);
    at.push_back(next);
    next += length;
  }
  batch.run(process);

  ReadBatch alone;
  std::vector<std::size_t> alone_of;
  for (std::size_t b = 0; b < batch.size(); ++b) {
    if (group_of[b] == kLone) {
      ok[order[groups[b].first]] = batch.ok(b) ? 1 : 0;
      continue;
    }
    const Group& g = groups[group_of[b]];
    for (std::size_t k = g.first; k <= g.last; ++k) {
      const process::ReadPiece& piece = pieces[order[k]];
      if (batch.ok(b)) {
        std::copy_n(merged.data() + at[b] + static_cast<std::size_t>(piece.address - g.start),
                    piece.out.size(), piece.out.data());
        ok[order[k]] = 1;
      } else {
        alone.add(piece.address, piece.out);
        alone_of.push_back(order[k]);
      }
    }
  }
  alone.run(process);
  for (std::size_t a = 0; a < alone_of.size(); ++a) ok[alone_of[a]] = alone.ok(a) ? 1 : 0;
  return ok;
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
  // Sized as it fills: the distinct slots are often few (the teams of many players), and a small
  // table stays in the cache.
  FlatIndex index(std::min<std::size_t>(addresses.size(), 4096));
  std::vector<std::uint64_t> distinct;
  std::vector<std::uint32_t> position(addresses.size());
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    if (addresses[i] == 0) {
      position[i] = static_cast<std::uint32_t>(distinct.size());
      distinct.push_back(0);  // never shared: a key the index does not take
      continue;
    }
    const auto [at, added] =
        index.try_insert(addresses[i], static_cast<std::uint32_t>(distinct.size()));
    if (added) distinct.push_back(addresses[i]);
    position[i] = at;
  }
  const std::vector<std::optional<std::uint64_t>> read = read_words(process, distinct);
  std::vector<std::optional<std::uint64_t>> words(addresses.size());
  for (std::size_t i = 0; i < addresses.size(); ++i) words[i] = read[position[i]];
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
  // A block that runs into unreadable memory does not read whole. As the single reader does, such
  // a string still counts when its length word and then exactly 4 + length bytes read: two more
  // scatter rounds, only for those pieces.
  std::vector<std::size_t> retry;
  for (std::size_t k = 0; k < asked.size(); ++k) {
    if (!batch.ok(k)) retry.push_back(k);
  }
  const auto text_of = [&](std::size_t k) {
    const std::uint8_t* bytes = buffer.data() + k * block;
    const auto length = load_le_unchecked<std::uint32_t>(bytes);
    if (length < 1 || length > process::kGameStringMaxLength) return;
    texts[asked[k]] = utf8_text(bytes + 4, length);
  };
  for (std::size_t k = 0; k < asked.size(); ++k) {
    if (batch.ok(k)) text_of(k);
  }
  if (retry.empty()) return texts;
  ReadBatch words;
  for (const std::size_t k : retry) {
    words.add(addresses[asked[k]], std::span(buffer).subspan(k * block, 4));
  }
  words.run(process);
  ReadBatch exact;
  std::vector<std::size_t> exact_of;
  for (std::size_t r = 0; r < retry.size(); ++r) {
    if (!words.ok(r)) continue;
    const std::size_t k = retry[r];
    const auto length = load_le_unchecked<std::uint32_t>(buffer.data() + k * block);
    if (length < 1 || length > process::kGameStringMaxLength) continue;
    exact.add(addresses[asked[k]], std::span(buffer).subspan(k * block, 4 + std::size_t{length}));
    exact_of.push_back(k);
  }
  exact.run(process);
  for (std::size_t e = 0; e < exact_of.size(); ++e) {
    if (exact.ok(e)) text_of(exact_of[e]);
  }
  return texts;
}

const std::vector<std::uint32_t>& NameTexts::fetch(const process::ProcessHandle& process,
                                                   std::span<const std::uint64_t> records) {
  wanted_.clear();
  positions_.assign(records.size(), kNever);
  for (std::size_t i = 0; i < records.size(); ++i) {
    // read_name_record_text reads nothing for these.
    if (!plausible_span(records[i], 8)) continue;
    const auto [at, added] =
        index_.try_insert(records[i], static_cast<std::uint32_t>(texts_.size()));
    positions_[i] = at;
    if (!added) continue;
    texts_.emplace_back();
    wanted_.push_back(records[i]);
  }
  if (wanted_.empty()) return positions_;
  const std::size_t first = texts_.size() - wanted_.size();

  const std::vector<std::optional<std::uint64_t>> strings = read_words(process, wanted_);
  std::vector<std::size_t> asked;
  for (std::size_t i = 0; i < wanted_.size(); ++i) {
    if (strings[i] && plausible_span(*strings[i], kNameBlock)) asked.push_back(i);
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
    texts_[first + asked[k]] = utf8_text(bytes + 4, length);
  }
  return positions_;
}

void NameTexts::clear() {
  index_ = FlatIndex();
  texts_.clear();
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
    if (!plausible(start.record)) continue;
    const auto slot = add_checked(start.record, start.root_offset);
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
      if (failed[j] || !plausible(slots[j])) continue;
      live[kept] = live[j];
      slots[kept] = slots[j];
      ++kept;
    }
    live.resize(kept);
    slots.resize(kept);
  }

  // Each further link: slot = the previous pointer + the link's offset. Many records share the
  // objects further down (players of one team), so each distinct slot is read once; a second
  // link's word the caller already holds is not read again.
  for (std::size_t level = 1; level < chain.size(); ++level) {
    std::vector<std::size_t> next_live;
    std::vector<std::optional<std::uint64_t>> words;
    std::vector<std::size_t> to_fetch;  // positions in next_live whose word is read
    std::vector<std::uint64_t> fetch_slots;
    next_live.reserve(live.size());
    words.reserve(live.size());
    for (std::size_t j = 0; j < live.size(); ++j) {
      const auto slot = add_checked(slots[j], chain[level]->pointer_offset);
      if (!slot || *slot > kLastPointerSlot) continue;
      const std::uint64_t known = level == 1 ? starts[live[j]].second_word : 0;
      if (known == 0) {
        to_fetch.push_back(next_live.size());
        fetch_slots.push_back(*slot);
        words.emplace_back();
      } else {
        words.emplace_back(known);
      }
      next_live.push_back(live[j]);
    }
    const std::vector<std::optional<std::uint64_t>> fetched = read_shared_words(process, fetch_slots);
    for (std::size_t k = 0; k < to_fetch.size(); ++k) words[to_fetch[k]] = fetched[k];
    live.clear();
    slots.clear();
    for (std::size_t j = 0; j < next_live.size(); ++j) {
      if (!words[j] || !plausible(*words[j])) continue;
      live.push_back(next_live[j]);
      slots.push_back(*words[j]);
    }
  }
  for (std::size_t j = 0; j < live.size(); ++j) result[live[j]] = slots[j];
  return result;
}

}  // namespace velquor::search_lists
