/*
 * Checks the low-level readers that take vectors, pointer lists, texts and staff records out of
 * another process's memory, where any address or length may be rubbish. Tests that read memory
 * first lay out bytes in a SaveBuilder, then attach a fake process to it and call a reader on the
 * resulting game. Besides the values, many tests count the reads, since implausible addresses must
 * be refused before anything is read and good data must be fetched in few calls. Refusals come
 * back as an empty optional, while the class checks answer 0 and read_staff_image returns an error
 * text.
 */
#include "person/game_structures.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fixture/fake_process.hpp"
#include "fixture/save_builder.hpp"
#include "game_identity/builds.hpp"
#include "process/readers.hpp"

namespace velquor::person {
namespace {

using fixture::FakeProcessApi;
using fixture::Record;
using fixture::SaveBuilder;

// Passed to attach_fake and used again to fetch the same fake process from the API, so both uses
// must agree.
constexpr std::uint32_t kPid = 4242;

const game_identity::RecordedBuild& fm27() {
  return *game_identity::recorded_build_named("FM27_STEAM");
}

// Both limits are themselves excluded: an address must lie above 0x10000 and below 0x7FFFFFFFFFFF.
TEST(Plausibility, AddressesAndSpans) {
  EXPECT_FALSE(is_plausible_address(0x10000));
  EXPECT_TRUE(is_plausible_address(0x10001));
  EXPECT_TRUE(is_plausible_address(0x7FFFFFFFFFFE));
  EXPECT_FALSE(is_plausible_address(0x7FFFFFFFFFFF));
  EXPECT_FALSE(is_plausible_address(0));

  // The last byte of a span must be plausible too. 8 bytes from 0x7FFFFFFFFFF7 end on
  // 0x7FFFFFFFFFFE, the last allowed address; starting one byte later they would end on
  // 0x7FFFFFFFFFFF.
  EXPECT_TRUE(is_plausible_span(0x7FFFFFFFFFF7, 8));
  EXPECT_FALSE(is_plausible_span(0x7FFFFFFFFFF8, 8));
  EXPECT_TRUE(is_plausible_span(0x7FFFFFFFFFFE, 1));
  EXPECT_FALSE(is_plausible_span(0x10001, 0));
  EXPECT_FALSE(is_plausible_span(0x10001, UINT64_MAX));  // no wrap-around
  EXPECT_FALSE(is_plausible_span(0x10000, 8));
}

// A player-coach object has extra bytes inserted at offset 648, so fields before that stay and
// fields from it on move by the given amount. With an extra of 0, as for a plain player, nothing
// moves.
TEST(TranslatePlayerOffset, MovesFromTheInsertOffsetOn) {
  const fields::ReleaseSchema& s = *fm27().schema;
  EXPECT_EQ(translate_player_offset(s, 647, 248), 647u);
  EXPECT_EQ(translate_player_offset(s, 648, 248), 648u + 248u);
  EXPECT_EQ(translate_player_offset(s, 648, 0), 648u);
  // The mapping form binds the schema and the extra once and then takes offsets alone: 768 becomes
  // 1016, and 0x130 lies before the insert and stays.
  EXPECT_EQ(player_offset_mapping(s, 248)(768), 768u + 248u);
  EXPECT_EQ(player_offset_mapping(s, 248)(0x130), 0x130u);
}

// A game vector laid out by a test: the 24-byte header at `header`, any words.
class Vectors : public ::testing::Test {
 protected:
  // The block has room for 65 elements of 16 bytes, so a refusal at 65 pointers comes from the
  // limit and not from unmapped memory.
  Vectors() {
    header = save.allocate(24);
    elements = save.add(Bytes(65 * 16, 0x5A));
  }
  // Writes the three header words, attaches a new fake process and reads the vector. The call
  // count is reset after attaching, so `reads` covers read_game_vector alone.
  std::optional<VectorBytes> read(std::uint64_t begin, std::uint64_t end, std::uint64_t capacity,
                                  std::uint64_t size, std::uint64_t max) {
    save.place(header, Record(24).vector(0, begin, end, capacity));
    FakeProcessApi api;
    const game_identity::AttachedGame game = save.attach_fake(api, kPid);
    api.reset_calls();
    // Passing the base 8 bytes low with an offset of 8 shows that the reader adds the two to find
    // the header.
    auto out = read_game_vector(game, header - 8, 8, size, max);
    reads = api.calls().reads;
    return out;
  }

  SaveBuilder save{fm27()};
  std::uint64_t header = 0;
  std::uint64_t elements = 0;
  std::uint64_t reads = 0;
};

// A header is accepted when its words are in order, begin to end to capacity, and the span holds a
// whole number of elements within the limit. For example, 24 bytes are one and a half elements of
// 16 bytes and are refused. An all-zero header is a valid empty vector, but a capacity that is
// neither zero nor plausible spoils even that.
TEST_F(Vectors, RulesOfTheHeader) {
  const std::uint64_t e = elements;
  const struct {
    const char* what;
    std::uint64_t begin, end, capacity, size, max;
    // Zero bytes and no value differ: the first is an accepted empty vector, the second a refused
    // header.
    std::optional<std::size_t> bytes;  // none: refused
  } cases[] = {
      {"empty", 0, 0, 0, 8, 16, 0},
      {"empty with a plausible capacity", 0, 0, e, 8, 16, 0},
      {"empty with capacity 0x10000", 0, 0, 0x10000, 8, 16, std::nullopt},
      {"begin equal to end", e, e, e, 8, 16, 0},
      {"two pointers", e, e + 16, e + 64, 8, 16, 16},
      {"end before begin", e + 16, e, e + 64, 8, 16, std::nullopt},
      {"capacity before end", e, e + 16, e + 8, 8, 16, std::nullopt},
      {"24 bytes of 16-byte elements", e, e + 24, e + 24, 16, 16, std::nullopt},
      {"64 pointers, limit 64", e, e + 64 * 8, e + 64 * 8, 8, 64, 64 * 8},
      {"65 pointers, limit 64", e, e + 65 * 8, e + 65 * 8, 8, 64, std::nullopt},
      {"begin 0 with an end", 0, e, e, 8, 16, std::nullopt},
      {"begin 0x10000", 0x10000, 0x10008, 0x10008, 8, 16, std::nullopt},
      {"element size 0", e, e + 8, e + 8, 0, 16, std::nullopt},
      {"end past user space", 0x7FFFFFFFFFF0, 0x7FFFFFFFFFFF, 0x7FFFFFFFFFFF, 1, 64, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = read(c.begin, c.end, c.capacity, c.size, c.max);
    // Stops the test on a mismatch, because the lines below dereference c.bytes whenever the
    // reader returned something.
    ASSERT_EQ(got.has_value(), c.bytes.has_value()) << c.what;
    if (got) {
      EXPECT_EQ(got->bytes.size(), *c.bytes) << c.what;
      EXPECT_EQ(got->begin, c.begin) << c.what;
      // The header, then (when there are elements) all of them in one read.
      EXPECT_EQ(reads, *c.bytes == 0 ? 1u : 2u) << c.what;
    }
  }
}

TEST_F(Vectors, ElementsAndTheirAddresses) {
  const Bytes data = Record(16).u64(0, 0x1111).u64(8, 0x2222).bytes();
  save.place(elements, data);
  const auto got = read(elements, elements + 16, elements + 16, 8, 4);
  ASSERT_TRUE(got);
  ASSERT_EQ(got->count(8), 2u);
  EXPECT_EQ(load_le<std::uint64_t>(got->element(1, 8), 0), 0x2222u);
  // The copy remembers where the elements lay in the game, so index 1 of size 8 maps back to
  // elements + 8.
  EXPECT_EQ(got->element_address(1, 8), elements + 8);
}

// The first three calls fail on arithmetic alone, which the read count of 0 proves. In the second,
// 0x7FFFFFFFFFE0 + 0x10 is plausible, but the 24-byte header after it is not.
TEST(GameVector, BaseAndHeaderBounds) {
  SaveBuilder save(fm27());
  FakeProcessApi api;
  const game_identity::AttachedGame game = save.attach_fake(api, kPid);
  api.reset_calls();
  EXPECT_FALSE(read_game_vector(game, 0x10000, 0, 8, 16));                  // base not plausible
  EXPECT_FALSE(read_game_vector(game, 0x7FFFFFFFFFE0, 0x10, 8, 16));        // header ends past it
  // Unchecked, this sum would wrap to 0x7FFFFFFFFFDF, where a whole header would still look
  // plausible.
  EXPECT_FALSE(read_game_vector(game, 0x7FFFFFFFFFE0, UINT64_MAX, 8, 16));  // offset overflows
  EXPECT_EQ(api.calls().reads, 0u);
  // This address is plausible, so it does reach a read, which then fails. It has to come after the
  // count is checked.
  EXPECT_FALSE(read_game_vector(game, 0x7000000000, 0, 8, 16));  // unmapped
}

TEST(GameVector, ElementsFreedAfterTheHeaderWasRead) {
  // A vector whose storage is released between the header read and the element read.
  SaveBuilder save(fm27());
  const auto array = save.add_pointer_array(std::vector<std::uint64_t>{1, 2, 3});
  const std::uint64_t header = save.add(Record(24).vector(0, array.begin, array.end, array.end));
  FakeProcessApi api;
  const game_identity::AttachedGame game = save.attach_fake(api, kPid);
  auto& fake = api.process(kPid);
  // The hook runs before each read and acts only on the one that starts at the elements. The
  // header is therefore still read whole, and the second read finds its memory gone.
  fake.before_read = [&](fixture::FakeProcess& p, std::uint64_t, std::uint64_t address,
                         std::size_t) {
    if (address == array.begin) p.unmap(array.begin, 0x1000);
  };
  EXPECT_FALSE(read_game_vector(game, header, 0, 8, 16));
}

// A pointer list has just a begin and an end word, with no capacity. It may hold at most 64
// entries, and its length must be a multiple of a non-zero stride.
TEST(PointerList, Rules) {
  SaveBuilder save(fm27());
  const std::uint64_t e = save.add(Bytes(65 * 16, 0));
  const struct {
    const char* what;
    std::uint64_t begin, end, stride;
    std::optional<std::size_t> count;
  } cases[] = {
      {"empty", 0, 0, 8, 0},
      {"three", e, e + 24, 8, 3},
      {"stride 16", e, e + 32, 16, 2},
      {"64", e, e + 64 * 8, 8, 64},
      {"65", e, e + 65 * 8, 8, std::nullopt},
      {"end before begin", e + 8, e, 8, std::nullopt},
      {"not a multiple", e, e + 12, 8, std::nullopt},
      {"begin 0x10000", 0x10000, 0x10008, 8, std::nullopt},
      {"only end 0", e, 0, 8, std::nullopt},
      {"stride 0", e, e + 8, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    // Each case has its own save. The block is added first and with the same size as above,
    // because the table's addresses were taken from the outer save.
    SaveBuilder s(fm27());
    s.add(Bytes(65 * 16, 0));
    const std::uint64_t list = s.add(Record(16).span(0, c.begin, c.end));
    FakeProcessApi api;
    const game_identity::AttachedGame game = s.attach_fake(api, kPid);
    const auto got = read_pointer_list(game, list, c.stride);
    ASSERT_EQ(got.has_value(), c.count.has_value()) << c.what;
    if (got) {
      ASSERT_EQ(got->size(), *c.count) << c.what;
      // The list holds the address of each entry, not the word stored there: with stride 16 the
      // second result is begin + 16, although the block is all zeros.
      for (std::size_t i = 0; i < got->size(); ++i) EXPECT_EQ((*got)[i], c.begin + i * c.stride);
    }
  }
}

// --- Texts ---------------------------------------------------------------------------------------

class Texts : public ::testing::Test {
 protected:
  // An object whose word at 16 points to a game string with this length word and bytes.
  std::uint64_t object_with(std::uint32_t length, const Bytes& bytes) {
    // The length word is given separately from the bytes, so a test can write one that is outside
    // the limits.
    return save.add(Record(24).ptr(16, save.add_raw_game_string(length, bytes)));
  }
  // The length counts bytes, not letters: "Conceição" has 9 letters but 11 bytes in UTF-8.
  std::uint64_t object_with(const std::string& text) {
    return object_with(static_cast<std::uint32_t>(text.size()), Bytes(text.begin(), text.end()));
  }
  SaveBuilder save{fm27()};
};

// A text must have 1 to 256 bytes of valid UTF-8. Both readers have to agree on every object, so
// the same checks run once for each.
TEST_F(Texts, GameStringLengthsAndEncoding) {
  const std::uint64_t ok256 = object_with(std::string(256, 'x'));
  const std::uint64_t len0 = object_with(0, {});
  const std::uint64_t len257 = object_with(257, Bytes(257, 'x'));
  // 0xC3 opens a two-byte character, but 0x28 cannot continue one, so the whole text is refused
  // rather than cut.
  const std::uint64_t bad_utf8 = object_with(3, Bytes{'a', 0xC3, 0x28});
  const std::uint64_t accented = object_with("Conceição");
  const std::uint64_t dangling = save.add(Record(24).ptr(16, 0x7000000000));
  FakeProcessApi api;
  const game_identity::AttachedGame game = save.attach_fake(api, kPid);
  const ExactRead read = exact_reader(game);

  for (const bool exact : {false, true}) {
    auto text = [&](std::uint64_t object) {
      // One reader goes through the game and the other through the given read function; both take
      // the object and the offset of its pointer.
      return exact ? read_pointed_text_exact(read, object, 16) : read_pointed_text(game, object, 16);
    };
    EXPECT_EQ(text(ok256), std::string(256, 'x')) << exact;
    EXPECT_EQ(text(accented), "Conceição") << exact;
    EXPECT_FALSE(text(len0)) << exact;
    EXPECT_FALSE(text(len257)) << exact;
    EXPECT_FALSE(text(bad_utf8)) << exact;
    EXPECT_FALSE(text(dangling)) << exact;
    EXPECT_FALSE(text(0x10000)) << exact;
  }
}

TEST_F(Texts, ExactReadsFetchExactlyTheText) {
  const std::uint64_t object = object_with("Lisboa");
  FakeProcessApi api;
  const game_identity::AttachedGame game = save.attach_fake(api, kPid);
  std::vector<std::uint64_t> lengths;
  const ExactRead counting = [&](std::uint64_t address, std::uint64_t length) {
    lengths.push_back(length);
    return read_exact_bytes(game, address, length);
  };
  EXPECT_EQ(read_pointed_text_exact(counting, object, 16), "Lisboa");
  // The 8-byte pointer, the 4-byte length word, then just the 6 bytes of "Lisboa".
  EXPECT_EQ(lengths, (std::vector<std::uint64_t>{8, 4, 6}));

  // A read that comes back short or fails gives nothing.
  const ExactRead short_text = [&](std::uint64_t address, std::uint64_t length) {
    auto bytes = read_exact_bytes(game, address, length);
    // Only the text is 6 bytes long, so the pointer and the length word still arrive whole and the
    // shortage hits the last read.
    if (bytes && length == 6) bytes->pop_back();
    return bytes;
  };
  EXPECT_FALSE(read_pointed_text_exact(short_text, object, 16));
  // The pointer slot must end in user space before anything is read.
  lengths.clear();
  // The slot starts at 0x7FFFFFFFFFF8, and its 8 bytes would run past the last plausible address.
  EXPECT_FALSE(read_pointed_text_exact(counting, 0x7FFFFFFFFFF0, 8));
  EXPECT_TRUE(lengths.empty());
}

TEST_F(Texts, StringPointerNearTheTopOfUserSpace) {
  // Pointers to a string whose length word or text would pass 0x7FFFFFFFFFFE are refused.
  const std::uint64_t length_word_past = save.add(Record(24).ptr(16, 0x7FFFFFFFFFFC));
  FakeProcessApi api;
  const game_identity::AttachedGame game = save.attach_fake(api, kPid);
  std::uint64_t calls = 0;
  const ExactRead counting = [&](std::uint64_t address, std::uint64_t length) {
    ++calls;
    return read_exact_bytes(game, address, length);
  };
  EXPECT_FALSE(read_pointed_text_exact(counting, length_word_past, 16));
  EXPECT_EQ(calls, 1u);  // only the pointer
}

// Names have a tighter limit than other texts: 1 to 64 bytes. With so small a bound the length
// word and the longest possible text fit in one block of 4 + 64 bytes, which saves a read per
// name.
TEST(NameRecord, SixtyFourBytesAtMost) {
  SaveBuilder save(fm27());
  const std::uint64_t ok = save.add_name_record(std::string(64, 'n'));
  const std::uint64_t too_long = save.add_name_record(std::string(65, 'n'));
  const std::uint64_t empty = save.add_name_record("");
  const std::uint64_t bad = save.add(Record(16).ptr(0, save.add_raw_game_string(2, Bytes{0xFF, 0xFE})));
  const std::uint64_t dangling = save.add(Record(16).ptr(0, 0x7000000000));
  FakeProcessApi api;
  const game_identity::AttachedGame game = save.attach_fake(api, kPid);
  api.reset_calls();
  EXPECT_EQ(read_name_record_text(game, ok), std::string(64, 'n'));
  EXPECT_EQ(api.calls().reads, 2u);  // the record's word and one 68-byte block
  EXPECT_FALSE(read_name_record_text(game, too_long));
  EXPECT_FALSE(read_name_record_text(game, empty));
  EXPECT_FALSE(read_name_record_text(game, bad));
  EXPECT_FALSE(read_name_record_text(game, dangling));
  EXPECT_FALSE(read_name_record_text(game, 0));
  // The general reader takes the 65 bytes.
  const auto string = load_le<std::uint64_t>(save.peek(too_long, 8), 0);
  EXPECT_EQ(process::read_game_string(game, *string), std::string(65, 'n'));
}

// --- Person classes ------------------------------------------------------------------------------

TEST(PersonClasses, PlayerCoachAndHumanManagerMarkers) {
  SaveBuilder save(fm27());
  const std::uint64_t coach = save.add(Record(16).u64(0, save.player_coach_class()));
  const std::uint64_t manager = save.add(Record(16).u64(0, save.human_manager_class()));
  const std::uint64_t plain = save.add(Record(16).u64(0, 0x1234));
  FakeProcessApi api;
  const game_identity::AttachedGame game = save.attach_fake(api, kPid);
  EXPECT_EQ(player_coach_extra(game, coach), 248u);
  EXPECT_EQ(player_coach_extra(game, plain), 0u);
  // The two markers are kept apart: a human manager is not taken for a player-coach, nor the other
  // way round below.
  EXPECT_EQ(player_coach_extra(game, manager), 0u);
  EXPECT_EQ(player_coach_extra(game, 0x7000000000), 0u);    // unreadable
  EXPECT_EQ(player_coach_extra(game, 0x7FFFFFFFFFF8), 0u);  // word would pass user space
  EXPECT_EQ(human_manager_block(game, manager), 832u);
  EXPECT_EQ(human_manager_block(game, coach), 0u);
  EXPECT_EQ(human_manager_block(game, 0x7000000000), 0u);
}

// An RVA of 0 means that the build does not know the class. Used as it stands, it would name the
// module base as a class address, so both functions must answer 0 without reading the object.
TEST(PersonClasses, ClassesUnknownToTheMapAreNeverRecognised) {
  game_identity::ModuleAddresses addresses = fm27().addresses;
  addresses.player_coach_vtable_rva = 0;
  addresses.human_manager_vtable_rva = 0;
  SaveBuilder save(fm27(), addresses);
  const std::uint64_t object = save.add(Record(16).u64(0, save.module_base() + 0x4f75a08));
  FakeProcessApi api;
  const game_identity::AttachedGame game = save.attach_fake(api, kPid);
  api.reset_calls();
  EXPECT_EQ(player_coach_extra(game, object), 0u);
  EXPECT_EQ(human_manager_block(game, object), 0u);
  EXPECT_EQ(api.calls().reads, 0u);
}

// The moved fields of a human-manager object, per release, as (offset, size): written at
// offset + block in the object, they must come back at offset in the plain image.
struct MovedCase {
  const char* build;
  // Size of the plain image that read_staff_image returns; the human-manager object in memory is
  // larger by `block`.
  std::uint64_t record_size;
  std::uint64_t block;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> moved;
  std::uint64_t kept;  // an offset that is not moved
};

// A human-manager object keeps some staff fields `block` bytes further on. The reader must undo
// this, so that later code can use the plain offsets for either kind of object.
TEST(ReadStaffImage, HumanManagerFieldsAreCopiedBack) {
  const MovedCase cases[] = {
      {"FM24_STEAM", 616, 856,
       {{0x104, 4}, {0x108, 4}, {0x13C, 4}, {0x150, 16}, {0x170, 8}, {0x1F8, 8}}, 0x100},
      {"FM26_STEAM", 576, 848,
       {{0x10C, 4}, {0x110, 4}, {0x140, 8}, {0x170, 8}, {0x188, 4}, {0x1D0, 8}}, 0x100},
      {"FM27_STEAM", 576, 832,
       {{0x10C, 4}, {0x110, 4}, {0x140, 8}, {0x150, 24}, {0x170, 8}, {0x188, 4}, {0x1D0, 8},
        {0x23C, 1}},
       0x100},
  };
  for (const MovedCase& c : cases) {
    const game_identity::RecordedBuild& build = *game_identity::recorded_build_named(c.build);
    game_identity::ModuleAddresses addresses = build.addresses;
    // Gives every release a known class address; the object's first word is taken from the same
    // save, so the two agree.
    addresses.human_manager_vtable_rva = 0x3000;
    SaveBuilder save(build, addresses);
    Record object(c.record_size + c.block, 0xEE);  // plain positions hold stale bytes
    object.u64(0, save.human_manager_class()).u8(c.kept, 0x42);
    for (const auto& [offset, size] : c.moved) {
      for (std::uint64_t i = 0; i < size; ++i) {
        // Each byte holds the low 8 bits of its plain offset, so a misplaced copy shows up. In the
        // FM27 case, offset 0x10C is written at 0x10C + 832 = 0x44C with the value 0x0C. No moved
        // byte gets the value 0xEE, so stale bytes cannot pass for copied ones.
        object.u8(offset + c.block + i, static_cast<std::uint8_t>(offset + i));
      }
    }
    const std::uint64_t address = save.add(object);
    FakeProcessApi api;
    const game_identity::AttachedGame game = save.attach_fake(api, kPid);
    const std::uint64_t block = human_manager_block(game, address);
    EXPECT_EQ(block, c.block) << c.build;
    // Finding the block already read the class word, so the count starts again here: the whole
    // enlarged object must then come in a single read.
    api.reset_calls();
    auto image = read_staff_image(game, address, block);
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(api.calls().reads, 1u);
    ASSERT_EQ(image->size(), c.record_size) << c.build;
    for (const auto& [offset, size] : c.moved) {
      for (std::uint64_t i = 0; i < size; ++i) {
        EXPECT_EQ((*image)[offset + i], static_cast<std::uint8_t>(offset + i))
            << c.build << " 0x" << std::hex << offset + i;
      }
    }
    // The place `block` bytes further on holds 0xEE, so 0x42 shows that this field was taken from
    // its plain position.
    EXPECT_EQ((*image)[c.kept], 0x42) << c.build;
    // The byte just before the first moved field stays where it is.
    EXPECT_EQ((*image)[c.moved.front().first - 1], 0xEE) << c.build;
  }
}

TEST(ReadStaffImage, PlainObjectAndFailedRead) {
  SaveBuilder save(fm27());
  Record record(576);
  record.u16(0x140, 0xBEEF);
  const std::uint64_t address = save.add(record);
  FakeProcessApi api;
  const game_identity::AttachedGame game = save.attach_fake(api, kPid);
  // With a block of 0 nothing is copied about, and the image is the record byte for byte.
  auto image = read_staff_image(game, address, 0);
  ASSERT_TRUE(image);
  EXPECT_EQ(*image, record.bytes());
  // A failed read passes on the address and the system error; 0x0000000E is 14, which is EFAULT on
  // Linux.
  EXPECT_EQ(read_staff_image(game, 0x7000000000, 0).error(),
            "ReadProcessMemory at 0x7000000000: Bad address (0x0000000E)");
}

// The callback's result says whether decoding may go on, not whether it added something, so an
// element can be left out without failing the whole.
TEST(DecodeAll, FirstFailureDropsEverything) {
  const auto all = decode_all<int>(4, [](std::size_t i, std::vector<int>& out) {
    if (i != 2) out.push_back(static_cast<int>(i));  // element 2 is skipped, not an error
    return true;
  });
  EXPECT_EQ(all, (std::vector<int>{0, 1, 3}));
  const auto none = decode_all<int>(4, [](std::size_t i, std::vector<int>& out) {
    out.push_back(static_cast<int>(i));
    // Fails on the last index, after all four values were added, to show that even a nearly
    // complete result is dropped.
    return i != 3;
  });
  EXPECT_FALSE(none);
}

}  // namespace
}  // namespace velquor::person
