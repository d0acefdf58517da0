#pragma once
// The game's own data structures as every record loader meets them: game strings, name records,
// game vectors, pointer lists, texts reached through pointers, and the two person classes whose
// objects are laid out differently from a plain player or staff record. The readers keep no state
// and report no texts: every failure (an implausible address, a failed or short read, a length
// out of range, text that is not UTF-8, a vector that breaks its rules) is an empty optional, and
// the calling loader decides what that means. Worker thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.hpp"
#include "core/result.hpp"
#include "person/live_access.hpp"
#include "fields/schema.hpp"
#include "game_identity/attached_game.hpp"

namespace velquor::person {

// A pointer read from game memory is accepted only in this range, both ends inclusive.
inline constexpr std::uint64_t kPlausibleMin = 0x10001;
inline constexpr std::uint64_t kPlausibleMax = 0x7FFFFFFFFFFE;
// The last address at which all 8 bytes of a word still end at or below kPlausibleMax.
inline constexpr std::uint64_t kLastWordAddress = 0x7FFFFFFFFFF7;

// Name records hold texts of at most 64 bytes; the general game string allows 256.
inline constexpr std::uint32_t kNameRecordMaxLength = 64;
inline constexpr std::uint32_t kGameStringMaxLength = 256;
// A pointer list never holds more than this many elements.
inline constexpr std::uint64_t kPointerListMaxCount = 64;

bool is_plausible_address(std::uint64_t address);
// n >= 1 bytes from `address`: the address is plausible and the last byte is at most
// kPlausibleMax (computed without overflow). A span of 0 bytes is never plausible.
bool is_plausible_span(std::uint64_t address, std::uint64_t length);
// a + b, or none when it overflows 64 bits.
std::optional<std::uint64_t> checked_add(std::uint64_t a, std::uint64_t b);

// A read of exactly `length` bytes, or nothing. Loaders hand one to the readers that take a read
// callback, so that tests can count or alter what they see.
using ExactRead = std::function<std::optional<Bytes>(std::uint64_t address, std::uint64_t length)>;

// One read_memory of exactly `length` bytes; nothing on any error.
std::optional<Bytes> read_exact_bytes(const game_identity::AttachedGame& game,
                                      std::uint64_t address, std::uint64_t length);
// read_exact_bytes on `game` as a callback; the game must outlive it.
ExactRead exact_reader(const game_identity::AttachedGame& game);

// A game vector's first element address and the bytes of all its elements, fetched in one read.
// An empty vector of begin = end = 0 has begin 0.
struct VectorBytes {
  std::uint64_t begin = 0;
  Bytes bytes;
  std::size_t count(std::uint64_t element_size) const {
    return element_size == 0 ? 0 : static_cast<std::size_t>(bytes.size() / element_size);
  }
  // The game address of element i.
  std::uint64_t element_address(std::size_t i, std::uint64_t element_size) const {
    return begin + i * element_size;
  }
  // The bytes of element i; i must be below count(element_size).
  ByteView element(std::size_t i, std::uint64_t element_size) const {
    return ByteView(bytes).subspan(i * element_size, element_size);
  }
};

// The 24-byte game vector (begin, end, capacity end) stored at base + offset.
std::optional<VectorBytes> read_game_vector(const game_identity::AttachedGame& game,
                                            std::uint64_t base, std::uint64_t offset,
                                            std::uint64_t element_size, std::uint64_t max_count);

// The 16-byte pointer list (begin, end) at `address`: the element addresses begin + i x stride
// (not their contents), at most 64 of them. `stride` must not be 0.
std::optional<std::vector<std::uint64_t>> read_pointer_list(const game_identity::AttachedGame& game,
                                                            std::uint64_t address,
                                                            std::uint64_t stride);

// The game string pointed to by the 64-bit word at base + offset (length 1..256).
std::optional<std::string> read_pointed_text(const game_identity::AttachedGame& game,
                                             std::uint64_t base, std::uint64_t offset);

// The same text with exact reads only: 8 bytes of pointer, 4 of length, then exactly the text.
std::optional<std::string> read_pointed_text_exact(const ExactRead& read, std::uint64_t object,
                                                   std::uint64_t offset);

// The text of a name record (its first word points to a game string), at most 64 bytes, fetched
// with one 68-byte read.
std::optional<std::string> read_name_record_text(const game_identity::AttachedGame& game,
                                                 std::uint64_t name_record);

// The size of the extra block of a player-coach object, or 0 for any other object (also when the
// build knows no such class or the first word cannot be read).
std::uint64_t player_coach_extra(const game_identity::AttachedGame& game, std::uint64_t object);

// A plain player-record offset in the game object: moved by `extra` from the schema's player-coach
// insert offset on.
std::uint64_t translate_player_offset(const fields::ReleaseSchema& schema, std::uint64_t offset,
                                      std::uint64_t extra);
// translate_player_offset as the offset mapping of the chain readers.
OffsetMapping player_offset_mapping(const fields::ReleaseSchema& schema, std::uint64_t extra);

// The schema's human-manager block size when the object is of the human-manager class, else 0.
std::uint64_t human_manager_block(const game_identity::AttachedGame& game, std::uint64_t object);

// The staff record at `address` in its plain layout: the schema's staff record size plus `block`
// read in one read, each moved field copied back from offset + block, in the schema's order, and
// the bytes cut to the record size. A failed read gives read_memory's text.
Result<Bytes> read_staff_image(const game_identity::AttachedGame& game, std::uint64_t address,
                               std::uint64_t block);

// Decodes a list all or nothing: `decode(i, out)` decodes element i into `out` (or skips it by
// adding nothing) and returns false when the element fails a check or a read. The first failure
// drops every element decoded so far.
template <class T, class Decode>
std::optional<std::vector<T>> decode_all(std::size_t count, Decode&& decode) {
  std::vector<T> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (!decode(i, out)) return std::nullopt;
  }
  return out;
}

// The schema of the attached game's build; none when the build has no recorded build.
const fields::ReleaseSchema* schema_of(const game_identity::AttachedGame& game);

}  // namespace velquor::person
