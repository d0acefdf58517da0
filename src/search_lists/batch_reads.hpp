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
#include <vector>

#include "core/bytes.hpp"
#include "fields/schema.hpp"
#include "search_lists/flat_index.hpp"
#include "process/platform/process_api.hpp"
#include "process/platform/process_handle.hpp"

namespace velquor::search_lists {

// The plausibility rules of the game's memory structures (person::is_plausible_address and
// friends), inline: the build applies them millions of times.
inline bool plausible(std::uint64_t address) {
  return address >= 0x10001 && address <= 0x7FFFFFFFFFFE;
}
inline bool plausible_span(std::uint64_t address, std::uint64_t length) {
  return length != 0 && plausible(address) && length - 1 <= 0x7FFFFFFFFFFE - address;
}
inline std::optional<std::uint64_t> add_checked(std::uint64_t a, std::uint64_t b) {
  if (a > ~std::uint64_t{0} - b) return std::nullopt;
  return a + b;
}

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

// Several fields of each of many objects. The fields of one object are fetched with one piece
// when they lie close together, and one by one only for an object whose piece does not read, so
// each field comes out as its own read would. A field whose address overflows is not read.
struct FieldSpec {
  std::uint64_t offset = 0;
  std::uint32_t size = 0;
};

class FieldReads {
 public:
  void run(const process::ProcessHandle& process, std::span<const std::uint64_t> objects,
           std::span<const FieldSpec> fields);
  bool ok(std::size_t object, std::size_t field) const {
    return ok_[object * fields_.size() + field] != 0;
  }
  // The field's bytes; zeros when it did not read.
  const std::uint8_t* bytes(std::size_t object, std::size_t field) const {
    return buffer_.data() + start_[object] + (fields_[field].offset - low_);
  }
  template <class T>
  std::optional<T> value(std::size_t object, std::size_t field) const {
    if (!ok(object, field)) return std::nullopt;
    return load_le_unchecked<T>(bytes(object, field));
  }

 private:
  std::vector<FieldSpec> fields_;
  std::uint64_t low_ = 0;  // the lowest field offset
  Bytes buffer_;
  std::vector<std::size_t> start_;  // each object's bytes in buffer_
  std::vector<std::uint8_t> ok_;    // object x field
};

// Reads many small pieces, those that lie close together with one piece over their whole span;
// a span that does not read whole is read piece by piece, so each piece comes out as its own read
// would. False for a piece that did not read; its bytes are then zeros.
std::vector<std::uint8_t> read_close_pieces(const process::ProcessHandle& process,
                                            std::span<const process::ReadPiece> pieces);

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
  static constexpr std::uint32_t kNever = 0xFFFFFFFF;  // a record that is never read, such as 0

  // Reads every record not known yet (their string pointers in one batch, then the strings) and
  // gives, for each record asked, where its text is kept.
  const std::vector<std::uint32_t>& fetch(const process::ProcessHandle& process,
                                          std::span<const std::uint64_t> records);
  const std::optional<std::string>& text_at(std::uint32_t at) const {
    static const std::optional<std::string> none;
    return at == kNever ? none : texts_[at];
  }
  void clear();

 private:
  FlatIndex index_;  // record -> position in texts_
  std::vector<std::optional<std::string>> texts_;
  std::vector<std::uint64_t> wanted_;
  std::vector<std::uint32_t> positions_;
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
  // The word the second link reads, when the caller already read it (0: read it).
  std::uint64_t second_word = 0;
};

// resolve_field_address of the chain from every start, level by level; none where it fails.
std::vector<std::optional<std::uint64_t>> resolve_chains(
    const process::ProcessHandle& process, std::span<const fields::RelationDef* const> chain,
    std::span<const ChainStart> starts);

}  // namespace velquor::search_lists
