#pragma once
// The batched forms of the small readers the list build needs: many 64-bit words, name-record
// texts, game strings and relation chains, each fetched with the seam's scatter read, one level of
// pointers at a time. Every item comes out as its single reader (read_u64, read_name_record_text,
// read_game_string, resolve_field_address) gives it; only the number of platform calls differs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fields/schema.hpp"
#include "process/platform/process_api.hpp"
#include "process/platform/process_handle.hpp"

namespace velquor::search_lists {

// The pieces of one scatter read and, once run, which of them read whole.
class ReadBatch {
 public:
  std::size_t add(std::uint64_t address, std::span<std::uint8_t> out);
  std::size_t size() const { return pieces_.size(); }
  bool empty() const { return pieces_.empty(); }
  void run(const process::ProcessHandle& process);
  bool ok(std::size_t piece) const { return ok_[piece] != 0; }
  void clear();

 private:
  std::vector<process::ReadPiece> pieces_;
  std::vector<std::uint8_t> ok_;
};

// The 64-bit word at each address; none where read_u64 would fail.
std::vector<std::optional<std::uint64_t>> read_words(const process::ProcessHandle& process,
                                                     std::span<const std::uint64_t> addresses);

// The same, reading each distinct address once: for pointers that many records share.
std::vector<std::optional<std::uint64_t>> read_shared_words(
    const process::ProcessHandle& process, std::span<const std::uint64_t> addresses);

// The game string at each address, as read_game_string reads it (one 260-byte block, a length of
// 1 to 256, UTF-8); none where it fails.
std::vector<std::optional<std::string>> read_game_strings(const process::ProcessHandle& process,
                                                          std::span<const std::uint64_t> addresses);

// The texts of name records, as read_name_record_text gives them. Persons share name records, so
// each record is read once per build and its text kept.
class NameTexts {
 public:
  // Reads every record not known yet: their string pointers in one batch, then the strings.
  void fetch(const process::ProcessHandle& process, std::span<const std::uint64_t> records);
  // A record fetched before (or one that is never read, such as 0).
  const std::optional<std::string>& text(std::uint64_t record) const;
  void clear() { known_.clear(); }

 private:
  std::unordered_map<std::uint64_t, std::optional<std::string>> known_;
  std::vector<std::uint64_t> wanted_;
};

// The relations resolve_field_address follows to reach `name`, the one in the record first; empty
// when it can never resolve (no relation of that name, a missing parent, a chain longer than the
// list).
std::vector<const fields::RelationDef*> relation_chain(std::span<const fields::RelationDef> relations,
                                                       std::string_view name);

// One record to resolve a chain from: its address, the offset of the chain's first pointer in the
// game object (the relation's own offset after the record's offset mapping), and that pointer's
// value when the caller already holds the bytes it lies in.
struct ChainStart {
  std::uint64_t record = 0;
  std::uint64_t root_offset = 0;
  std::optional<std::uint64_t> root_word;
};

// resolve_field_address of the chain from every start, level by level; none where it fails.
std::vector<std::optional<std::uint64_t>> resolve_chains(
    const process::ProcessHandle& process, std::span<const fields::RelationDef* const> chain,
    std::span<const ChainStart> starts);

}  // namespace velquor::search_lists
