/*
 * Copies strings, vectors, pointer lists and staff records out of the running game's memory. A
 * reader typically checks an address range, reads a small header or pointer, checks what it found,
 * and only then reads what that leads to. Two functions recognise the specially laid out persons
 * by the first word of the object; their result, 0 for a plain object, is what the offset
 * translation and the staff image reader take as the size of the shift. Separate reads see the
 * game at separate moments, so values from two of them need not belong together.
 */
#include "person/game_structures.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>
#include <utility>

#include "core/text.hpp"
#include "process/memory.hpp"
#include "process/readers.hpp"

namespace velquor::person {

namespace {

constexpr std::uint64_t kVectorBytes = 24;
constexpr std::uint64_t kPointerListBytes = 16;
// A name record's string is fetched as its length word and at most 64 bytes, in one read.
constexpr std::size_t kNameRecordBlock = 4 + kNameRecordMaxLength;

// Bytes that are not UTF-8 are refused, not repaired. The view only borrows the bytes for the
// check; the returned string owns its copy, so the caller's buffer may go away.
std::optional<std::string> utf8_text(ByteView bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (utf8_error(text)) return std::nullopt;
  return std::string(text);
}

// A 64-bit word at `address`, only when all 8 bytes lie in the plausible range.
std::optional<std::uint64_t> read_word(const game_identity::AttachedGame& game,
                                       std::uint64_t address) {
  if (!is_plausible_span(address, 8)) return std::nullopt;
  auto value = process::read_u64(game, address);
  if (!value) return std::nullopt;
  return *value;
}

}  // namespace

bool is_plausible_address(std::uint64_t address) {
  return address >= kPlausibleMin && address <= kPlausibleMax;
}

bool is_plausible_span(std::uint64_t address, std::uint64_t length) {
  // Both tests protect the subtractions below: a length of 0 would wrap length - 1, and an address
  // above kPlausibleMax would wrap the room left.
  if (length == 0 || !is_plausible_address(address)) return false;
  // At kPlausibleMax a length of 1 gives 0 <= 0 and passes, while 2 gives 1 <= 0 and fails.
  return length - 1 <= kPlausibleMax - address;
}

std::optional<std::uint64_t> checked_add(std::uint64_t a, std::uint64_t b) {
  if (a > std::numeric_limits<std::uint64_t>::max() - b) return std::nullopt;
  return a + b;
}

const fields::ReleaseSchema* schema_of(const game_identity::AttachedGame& game) {
  if (game.build.recorded == nullptr) return nullptr;
  return game.build.recorded->schema;
}

std::optional<Bytes> read_exact_bytes(const game_identity::AttachedGame& game,
                                      std::uint64_t address, std::uint64_t length) {
  auto bytes = process::read_memory(game.process, address, length);
  // Callers cut the result into elements by offset, so any size other than the one asked for
  // counts as a failure.
  if (!bytes || bytes->size() != length) return std::nullopt;
  return std::move(*bytes);
}

ExactRead exact_reader(const game_identity::AttachedGame& game) {
  return [&game](std::uint64_t address, std::uint64_t length) {
    return read_exact_bytes(game, address, length);
  };
}

// An empty vector is a success with no bytes; nothing means a broken header, too many elements or
// a failed read. Callers can therefore tell "no elements" from "not readable".
std::optional<VectorBytes> read_game_vector(const game_identity::AttachedGame& game,
                                            std::uint64_t base, std::uint64_t offset,
                                            std::uint64_t element_size, std::uint64_t max_count) {
  if (!is_plausible_address(base)) return std::nullopt;
  const auto at = checked_add(base, offset);
  if (!at || !is_plausible_span(*at, kVectorBytes)) return std::nullopt;
  std::array<std::uint8_t, kVectorBytes> header{};
  if (!process::read_memory_into(game.process, *at, header)) return std::nullopt;
  // Guards the remainder and the divisions below against a zero divisor.
  if (element_size == 0) return std::nullopt;

  const auto begin = load_le_unchecked<std::uint64_t>(header.data());
  const auto end = load_le_unchecked<std::uint64_t>(header.data() + 8);
  const auto capacity = load_le_unchecked<std::uint64_t>(header.data() + 16);
  // Has to come before the plausibility test, which would refuse the zero begin and end of such an
  // empty vector.
  if (begin == 0 && end == 0 && (capacity == 0 || is_plausible_address(capacity))) {
    return VectorBytes{};
  }
  // The order begin <= end <= capacity is tested before the remainder, so the subtraction cannot
  // wrap. With 16-byte elements, begin 0x20000 and end 0x20030 hold 3 elements; an end of 0x20028
  // leaves 8 bytes over and is refused.
  if (!is_plausible_address(begin) || !is_plausible_address(end) ||
      !is_plausible_address(capacity) || end > capacity || begin > end ||
      (end - begin) % element_size != 0) {
    return std::nullopt;
  }
  const std::uint64_t count = (end - begin) / element_size;
  // Too many elements fail the whole vector; it is not cut down to max_count.
  if (count > max_count) return std::nullopt;
  if (count == 0) return VectorBytes{begin, {}};
  if (count > std::numeric_limits<std::uint64_t>::max() / element_size) return std::nullopt;
  const std::uint64_t length = count * element_size;
  if (begin < kPlausibleMin || !is_plausible_span(begin, length)) return std::nullopt;
  // The elements are fetched in one read after the header was checked; the game may have moved
  // them meanwhile, which the element checks of the caller catch.
  auto bytes = read_exact_bytes(game, begin, length);
  if (!bytes) return std::nullopt;
  return VectorBytes{begin, std::move(*bytes)};
}

// Only the header is read. The element addresses are computed from begin, so an unreadable element
// shows up only when the caller reads it.
std::optional<std::vector<std::uint64_t>> read_pointer_list(const game_identity::AttachedGame& game,
                                                            std::uint64_t address,
                                                            std::uint64_t stride) {
  if (stride == 0 || !is_plausible_span(address, kPointerListBytes)) return std::nullopt;
  std::array<std::uint8_t, kPointerListBytes> header{};
  if (!process::read_memory_into(game.process, address, header)) return std::nullopt;
  const auto begin = load_le_unchecked<std::uint64_t>(header.data());
  const auto end = load_le_unchecked<std::uint64_t>(header.data() + 8);
  if (begin == 0 && end == 0) return std::vector<std::uint64_t>{};
  if (!is_plausible_address(begin) || !is_plausible_address(end) || end < begin ||
      (end - begin) % stride != 0) {
    return std::nullopt;
  }
  const std::uint64_t count = (end - begin) / stride;
  // Tested before the reserve, so a garbage header cannot ask for a huge allocation.
  if (count > kPointerListMaxCount) return std::nullopt;
  std::vector<std::uint64_t> out;
  out.reserve(static_cast<std::size_t>(count));
  // With begin 0x20000, end 0x20018 and stride 8 the list is 0x20000, 0x20008, 0x20010.
  for (std::uint64_t i = 0; i < count; ++i) out.push_back(begin + i * stride);
  return out;
}

// Only the slot holding the pointer is range-checked here; the pointer's value goes to
// read_game_string as it was read.
std::optional<std::string> read_pointed_text(const game_identity::AttachedGame& game,
                                             std::uint64_t base, std::uint64_t offset) {
  if (!is_plausible_address(base)) return std::nullopt;
  const auto slot = checked_add(base, offset);
  if (!slot) return std::nullopt;
  const auto pointer = read_word(game, *slot);
  if (!pointer) return std::nullopt;
  auto text = process::read_game_string(game, *pointer);
  if (!text) return std::nullopt;
  return std::move(*text);
}

// Three reads, each depending on the one before. The callback comes from the caller, so the size
// of every result is checked again before anything is loaded from it.
std::optional<std::string> read_pointed_text_exact(const ExactRead& read, std::uint64_t object,
                                                   std::uint64_t offset) {
  if (!is_plausible_address(object)) return std::nullopt;
  const auto slot = checked_add(object, offset);
  if (!slot || !is_plausible_span(*slot, 8)) return std::nullopt;
  const auto pointer_bytes = read(*slot, 8);
  if (!pointer_bytes || pointer_bytes->size() != 8) return std::nullopt;
  const auto string = load_le_unchecked<std::uint64_t>(pointer_bytes->data());
  if (!is_plausible_span(string, 4)) return std::nullopt;

  const auto length_bytes = read(string, 4);
  if (!length_bytes || length_bytes->size() != 4) return std::nullopt;
  const auto length = load_le_unchecked<std::uint32_t>(length_bytes->data());
  if (length < 1 || length > kGameStringMaxLength) return std::nullopt;
  // string + 4 cannot wrap, because the 4 bytes of the length word were already found plausible.
  if (!is_plausible_span(string + 4, length)) return std::nullopt;

  const auto text = read(string + 4, length);
  if (!text || text->size() != length) return std::nullopt;
  return utf8_text(*text);
}

std::optional<std::string> read_name_record_text(const game_identity::AttachedGame& game,
                                                 std::uint64_t name_record) {
  const auto string = read_word(game, name_record);
  // The whole 68-byte block must be plausible, even when the name turns out to be 5 bytes long,
  // since the length is not known before the read.
  if (!string || !is_plausible_span(*string, kNameRecordBlock)) return std::nullopt;
  std::array<std::uint8_t, kNameRecordBlock> block{};
  if (!process::read_memory_into(game.process, *string, block)) return std::nullopt;
  const auto length = load_le_unchecked<std::uint32_t>(block.data());
  // This limit also keeps the subspan inside the block: 4 + 64 is exactly its 68 bytes. A longer
  // text is refused, not cut.
  if (length < 1 || length > kNameRecordMaxLength) return std::nullopt;
  return utf8_text(ByteView(block).subspan(4, length));
}

std::uint64_t player_coach_extra(const game_identity::AttachedGame& game, std::uint64_t object) {
  const fields::ReleaseSchema* schema = schema_of(game);
  const std::uint64_t rva = game.build.addresses.player_coach_vtable_rva;
  // An rva of 0 means the build has no address for this class. Without this test, an object whose
  // first word equals the module base would match.
  if (schema == nullptr || rva == 0) return 0;
  const auto marker = checked_add(game.module_base, rva);
  if (!marker || !is_plausible_address(object) || object > kLastWordAddress) return 0;
  const auto first = process::read_u64(game, object);
  if (!first || *first != *marker) return 0;
  return schema->player_coach_insert_size;
}

std::uint64_t translate_player_offset(const fields::ReleaseSchema& schema, std::uint64_t offset,
                                      std::uint64_t extra) {
  // With an insert offset of 0x200 and an extra of 0x40, offset 0x1F8 stays and 0x200 becomes
  // 0x240.
  return offset < schema.player_coach_insert_offset ? offset : offset + extra;
}

// The mapping for a non-zero extra keeps a reference to the schema, so the schema must outlive it.
OffsetMapping player_offset_mapping(const fields::ReleaseSchema& schema, std::uint64_t extra) {
  if (extra == 0) return identity_offset;
  return [&schema, extra](std::uint64_t offset) {
    return translate_player_offset(schema, offset, extra);
  };
}

// Works like player_coach_extra, but the size returned moves only certain fields: those in the
// schema's human_manager_fields, which read_staff_image puts back.
std::uint64_t human_manager_block(const game_identity::AttachedGame& game, std::uint64_t object) {
  const fields::ReleaseSchema* schema = schema_of(game);
  const std::uint64_t rva = game.build.addresses.human_manager_vtable_rva;
  if (schema == nullptr || rva == 0) return 0;
  const auto first = read_word(game, object);
  if (!first) return 0;
  const auto marker = checked_add(game.module_base, rva);
  if (!marker || *first != *marker) return 0;
  return schema->human_manager_block_size;
}

// With a record size of 0x300 and a block of 0x80, 0x380 bytes are read; an 8-byte field at plain
// offset 0x100 is copied from 0x180 to 0x100, and the last 0x80 bytes are cut off. With a block of
// 0 the bytes are already in the plain layout.
Result<Bytes> read_staff_image(const game_identity::AttachedGame& game, std::uint64_t address,
                               std::uint64_t block) {
  const fields::ReleaseSchema* schema = schema_of(game);
  if (schema == nullptr) return fail("no release schema");
  const std::uint64_t size = schema->staff_record_size;
  const auto total = checked_add(size, block);
  if (!total) return fail("staff size overflow");
  auto bytes = process::read_memory(game.process, address, *total);
  if (!bytes) return fail(std::move(bytes.error()));
  if (block != 0) {
    // The table's order matters where one field's target covers another's source: the second must
    // be copied down before the first overwrites it.
    for (const fields::MovedField& field : schema->human_manager_fields) {
      // The schema's fields lie inside the record, so offset + block + size is inside the bytes;
      // checked anyway since a wrong table must not read past them.
      if (field.offset > size || field.size > size - field.offset) continue;
      const auto from = static_cast<std::ptrdiff_t>(field.offset + block);
      // The target lies below the source, so this front-to-back copy is right even when a field is
      // longer than the block and the two ranges overlap.
      std::copy(bytes->begin() + from, bytes->begin() + from + static_cast<std::ptrdiff_t>(field.size),
                bytes->begin() + static_cast<std::ptrdiff_t>(field.offset));
    }
  }
  // Cut only after the copies, because a moved field's source may lie in the extra bytes at the
  // end.
  bytes->resize(static_cast<std::size_t>(size));
  return std::move(*bytes);
}

}  // namespace velquor::person
