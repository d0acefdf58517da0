/*
 * Checks how product names, product versions and file versions are read from a module's version
 * resource. Most inputs are built in memory: nested block descriptions are turned into bytes by
 * encode, and build_pe wraps these in a one-section PE image at the offsets named in Layout. The
 * malformed cases patch a good image or make a block declare a wrong length, then compare the
 * start of the error. The remaining tests read real files: DLLs built for the purpose and the
 * modules of an installed Wine, each group being skipped where its files are absent.
 */
#include "game_identity/pe_version.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "fixture/temp_dir.hpp"
#include "core/bytes.hpp"
#include "game_identity/pe_reader.hpp"

namespace velquor::game_identity {
namespace {

namespace fs = std::filesystem;
using fixture::TempDir;
using Strings = std::vector<std::string>;

// The texts an error may continue with after "<path>: ".
constexpr std::string_view kInnerPrefixes[] = {
    "not a valid PE file: ",
    "no resource directory: ",
    "no version resource: ",
    "version resource has no ProductName, ProductVersion or FileVersion string",
};

// True if the error is the given name, then ": ", then one of the known texts. The prefix is
// tested before substr uses its length, so a short error gives false and does not throw.
bool has_known_inner_text(std::string_view error, std::string_view name) {
  if (!error.starts_with(name) || !error.substr(name.size()).starts_with(": ")) return false;
  const std::string_view inner = error.substr(name.size() + 2);
  return std::any_of(std::begin(kInnerPrefixes), std::end(kInnerPrefixes),
                     [&](std::string_view p) { return inner.starts_with(p); });
}

// Its caller is compiled only when the test DLLs exist, hence the attribute. A file that cannot be
// opened gives an empty result.
[[maybe_unused]] Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// ---- a small builder of version resources and of PE images around them ----

void put16(Bytes& out, std::size_t at, std::uint16_t v) { store_le(out.data() + at, v); }
// Overwrites bytes that are already in the buffer, low byte first, so out must reach at least at +
// 4. Growing the buffer is left to append_le and pad4.
void put32(Bytes& out, std::size_t at, std::uint32_t v) { store_le(out.data() + at, v); }
// Aligns to four bytes counted from the start of this buffer, not from the start of the whole
// resource.
void pad4(Bytes& out) {
  while (out.size() % 4 != 0) out.push_back(0);
}

// Writes UTF-16 in little-endian order and adds the terminator. The view carries its own length,
// so NULs inside the text are kept.
Bytes utf16z(std::u16string_view text) {
  Bytes out;
  for (const char16_t unit : text) append_le<std::uint16_t>(out, unit);
  append_le<std::uint16_t>(out, 0);
  return out;
}

// A version block; lengths are computed unless a test sets them to lie.
struct VBlock {
  // Written as UTF-16 right after the six header bytes.
  std::u16string key;
  // 1 marks a text value and 0 a binary one, which also decides the unit of value_length.
  std::uint16_t type = 1;
  Bytes value;
  // Counted in characters including the terminator for text, in bytes for binary data. It is
  // written as given and not checked against value, so a test can make the two disagree.
  std::uint16_t value_length = 0;
  std::vector<VBlock> children;
  std::optional<std::uint16_t> length;  // overrides wLength
  // When false the key is written without its two zero bytes.
  bool key_terminated = true;
};

// Writes the header, key, value and then the children, recursively. For a ProductName of "x" that
// is 6 + 24 bytes, padded to 32, then 4 bytes of value: a length of 36.
Bytes encode(const VBlock& block) {
  Bytes out(6, 0);
  Bytes key = utf16z(block.key);
  if (!block.key_terminated) key.resize(key.size() - 2);
  out.insert(out.end(), key.begin(), key.end());
  // The value starts on a four-byte boundary. The zeros added here count towards the block's
  // length even if no value follows.
  pad4(out);
  out.insert(out.end(), block.value.begin(), block.value.end());
  for (std::size_t i = 0; i < block.children.size(); ++i) {
    // Padding goes before each child and not after the last one, so the length ends at the last
    // child's final byte. As each child starts on a multiple of four, alignment inside it also
    // holds within the parent.
    pad4(out);
    const Bytes child = encode(block.children[i]);
    out.insert(out.end(), child.begin(), child.end());
  }
  // The header is filled in last because the total size is known only now. An overriding length
  // changes just this field: the parent still counts the bytes really written, so only the one
  // block lies.
  put16(out, 0, block.length.value_or(static_cast<std::uint16_t>(out.size())));
  put16(out, 2, block.value_length);
  put16(out, 4, block.type);
  return out;
}

// value_length is passed separately because its unit depends on the type. The fields length and
// key_terminated keep their defaults and are changed afterwards by the tests that need it.
VBlock block(std::u16string key, std::uint16_t type, Bytes value, std::uint16_t value_length,
             std::vector<VBlock> children = {}) {
  VBlock b;
  b.key = std::move(key);
  b.type = type;
  b.value = std::move(value);
  b.value_length = value_length;
  b.children = std::move(children);
  return b;
}

VBlock string_entry(std::u16string key, std::u16string_view value) {
  return block(std::move(key), 1, utf16z(value), static_cast<std::uint16_t>(value.size() + 1));
}

// The key is eight hex digits, language first and code page second. It is not checked here, which
// lets tests pass keys that are malformed.
VBlock string_table(std::u16string key, std::vector<VBlock> strings) {
  return block(std::move(key), 1, {}, 0, std::move(strings));
}

VBlock string_file_info(std::vector<VBlock> tables) {
  return block(u"StringFileInfo", 1, {}, 0, std::move(tables));
}

VBlock var_file_info(std::vector<std::pair<std::uint16_t, std::uint16_t>> translations) {
  Bytes value;
  for (auto [language, code_page] : translations) {
    append_le(value, language);
    append_le(value, code_page);
  }
  // Has to be taken before value is moved into the block below. The list is binary, so the length
  // is in bytes: four for each pair.
  const auto length = static_cast<std::uint16_t>(value.size());
  return block(u"VarFileInfo", 1, {}, 0, {block(u"Translation", 0, std::move(value), length)});
}

// The root's value is the fixed file information: 52 bytes that are zero apart from the signature
// at the start. Its type is 0, so 52 is a length in bytes.
VBlock version_info(std::vector<VBlock> children) {
  Bytes fixed(52, 0);
  put32(fixed, 0, 0xFEEF04BD);
  return block(u"VS_VERSION_INFO", 0, std::move(fixed), 52, std::move(children));
}

// Offsets of the built image that the malformed cases patch.
struct Layout {
  static constexpr std::size_t kPe = 0x40;
  // The four bytes of the PE signature and the 20 of the file header come before the optional
  // header.
  static constexpr std::size_t kOptional = kPe + 24;
  static constexpr std::size_t kRsrc = 0x200;          // file offset of the resource section
  static constexpr std::uint32_t kRsrcRva = 0x1000;
  // A resource directory has a 16-byte header, followed by entries of 8 bytes. One entry for each
  // level makes 0x18 bytes a level, so the levels start at 0x00, 0x18 and 0x30 and their entries
  // at 0x10, 0x28 and 0x40. The data entry follows at 0x48 and takes 16 bytes, which puts the
  // version data at 0x58.
  static constexpr std::size_t kTypeEntry = kRsrc + 0x10;
  static constexpr std::size_t kNameEntry = kRsrc + 0x28;
  static constexpr std::size_t kLanguageEntry = kRsrc + 0x40;
  static constexpr std::size_t kDataEntry = kRsrc + 0x48;
  static constexpr std::size_t kVersion = kRsrc + 0x58;  // the version resource's data
  // The fixed part of the optional header is 96 bytes in PE32 and 112 in PE32+; the data
  // directories follow it.
  static std::size_t directories(bool pe32) { return kOptional + (pe32 ? 96 : 112); }
  // Sixteen directories of 8 bytes add 128 to the fixed part, giving 224 or 240. The section table
  // starts right after them.
  static std::size_t sections(bool pe32) { return kOptional + (pe32 ? 224 : 240); }
};

// A one-section image whose resource tree holds one version resource (type 16, ID 1, 0x0409).
Bytes build_pe(const Bytes& version, bool pe32 = false) {
  const std::size_t rsrc_size = 0x58 + version.size();
  // Rounds up to the next multiple of 0x200, the file alignment used here: 0x158 bytes of
  // resources take 0x200 in the file. The zeros this leaves at the end matter to the test that
  // cuts the image at each length.
  const std::size_t raw_size = (rsrc_size + 0x1FF) & ~std::size_t{0x1FF};
  // Everything starts as zero, so header fields that are not set below read as 0.
  Bytes out(Layout::kRsrc + raw_size, 0);
  out[0] = 'M';
  out[1] = 'Z';
  put32(out, 0x3C, Layout::kPe);
  put32(out, Layout::kPe, 0x00004550);
  const std::size_t coff = Layout::kPe + 4;
  put16(out, coff, pe32 ? 0x14C : 0x8664);
  put16(out, coff + 2, 1);
  // Must agree with Layout::sections, since a reader finds the section table by adding this size
  // to the start of the optional header.
  put16(out, coff + 16, pe32 ? 224 : 240);
  put16(out, coff + 18, 0x2022);
  put16(out, Layout::kOptional, pe32 ? 0x10B : 0x20B);
  put32(out, Layout::kOptional + 60, 0x200);  // SizeOfHeaders
  put32(out, Layout::kOptional + (pe32 ? 92 : 108), 16);
  // Resources are the third data directory, index 2, and each directory takes 8 bytes.
  const std::size_t resource_dir = Layout::directories(pe32) + 2 * 8;
  put32(out, resource_dir, Layout::kRsrcRva);
  put32(out, resource_dir + 4, static_cast<std::uint32_t>(rsrc_size));
  const std::size_t section = Layout::sections(pe32);
  std::copy_n(".rsrc", 5, out.begin() + static_cast<std::ptrdiff_t>(section));
  // The four fields are the size in memory, the RVA, the size in the file and the offset in the
  // file. Together they map RVA 0x1000 to file offset 0x200.
  put32(out, section + 8, static_cast<std::uint32_t>(rsrc_size));
  put32(out, section + 12, Layout::kRsrcRva);
  put32(out, section + 16, static_cast<std::uint32_t>(raw_size));
  put32(out, section + 20, Layout::kRsrc);
  // Three directory levels of one entry each, then the data entry.
  for (std::size_t level = 0; level < 3; ++level) put16(out, Layout::kRsrc + level * 0x18 + 14, 1);
  put32(out, Layout::kTypeEntry, 16);
  // The high bit says that the entry leads to another directory; the other bits are its offset
  // from the start of the section, here 0x18 for the name level.
  put32(out, Layout::kTypeEntry + 4, 0x80000018);
  put32(out, Layout::kNameEntry, 1);
  put32(out, Layout::kNameEntry + 4, 0x80000030);
  put32(out, Layout::kLanguageEntry, 0x0409);
  // Without the high bit the offset leads to a data entry, which ends the descent.
  put32(out, Layout::kLanguageEntry + 4, 0x48);
  // Unlike the offsets in the tree, a data entry holds an RVA. The data at 0x58 in the section is
  // therefore written as 0x1058, the value that shows up in an expected error below.
  put32(out, Layout::kDataEntry, Layout::kRsrcRva + 0x58);
  put32(out, Layout::kDataEntry + 4, static_cast<std::uint32_t>(version.size()));
  std::copy(version.begin(), version.end(), out.begin() + Layout::kVersion);
  return out;
}

// The given name stands in front of each error text, so the tests below expect "probe.dll: ".
Result<VersionIdentity> identity_of(const Bytes& image) {
  return version_identity_from_image(image, "probe.dll");
}

// Gives a fixed text on success, so a case that wrongly succeeds fails its comparison with a
// readable message instead of asking a good result for its error.
std::string error_of(const Bytes& image) {
  auto identity = identity_of(image);
  return identity ? std::string("(no error)") : identity.error();
}

// Has no ProductVersion, which is why the identities expected from it have an empty middle list.
// Tests that need a damaged table copy it first.
const VBlock kEnglish = string_table(u"040904B0", {string_entry(u"ProductName", u"Velquor Probe"),
                                                   string_entry(u"FileVersion", u"1.2.3.4")});

// ---- identity rules, on built resources ----

TEST(VersionIdentity, ReadsPe32PlusAndPe32Alike) {
  // The same version bytes go into both kinds of image, so any difference in the result would come
  // from reading the headers.
  const Bytes version = encode(version_info({string_file_info({kEnglish})}));
  const VersionIdentity want{{"Velquor Probe"}, {}, {"1.2.3.4"}};
  EXPECT_EQ(identity_of(build_pe(version)), want);
  EXPECT_EQ(identity_of(build_pe(version, /*pe32=*/true)), want);
}

TEST(VersionIdentity, TrimsBlanksAndNulsAndDropsWhatIsLeftEmpty) {
  struct Case {
    std::u16string value;
    std::string want;
  };
  // Only the ends are trimmed, as "26 . 1" shows. Unicode blanks count as well, including the line
  // separators U+2029 and U+0085.
  const Case cases[] = {
      {u"  26.1 ", "26.1"},
      {u"\u3000\u00A0\u2007 26.1\u2029\u0085\t", "26.1"},
      {u"26 . 1", "26 . 1"},
      {u"\u200B26.1", "\u200B26.1"},  // a zero-width space is no white space
      {u"\xD800x", "\uFFFDx"},        // an unpaired surrogate is replaced, not dropped
  };
  for (const Case& c : cases) {
    const Bytes version = encode(version_info(
        {string_file_info({string_table(u"040904B0", {string_entry(u"ProductVersion", c.value),
                                                      string_entry(u"FileVersion", u"1")})})}));
    const VersionIdentity want{{}, {c.want}, {"1"}};
    EXPECT_EQ(identity_of(build_pe(version)), want) << c.want;
  }

  // Blanks and NULs only, with a declared length that covers the NULs, or no value at all.
  const VBlock nuls = block(u"ProductName", 1, utf16z(std::u16string(u"  \0  \0", 6)), 7);
  const VBlock none = block(u"ProductVersion", 1, {}, 0);
  // The FileVersion of "1" is needed: if no wanted string were left after trimming, the result
  // would be an error and not an identity with empty lists.
  const Bytes version = encode(version_info(
      {string_file_info({string_table(u"040904B0", {nuls, none, string_entry(u"FileVersion",
                                                                              u"1")})})}));
  EXPECT_EQ(identity_of(build_pe(version)), (VersionIdentity{{}, {}, {"1"}}));
}

TEST(VersionIdentity, TrimHandlesEveryWhiteSpaceAndNul) {
  // The explicit size of 7 keeps the NUL at each end, which a plain literal would lose. Blanks
  // between the letters stay.
  EXPECT_EQ(trim_version_value(std::string("\0 a b \0", 7)), "a b");
  EXPECT_EQ(trim_version_value("\u1680\u205F\u202F\u3000"), "");
  EXPECT_EQ(trim_version_value("\u00E9\u3000"), "\u00E9");
  // These are the first two of the three bytes of U+3000, which alone are not a blank.
  EXPECT_EQ(trim_version_value("\xE3\x80"), "\xE3\x80");  // a cut sequence is kept as it is
}

TEST(VersionIdentity, ValueLengthInBytesInsteadOfCharactersStillReads) {
  VBlock bytes_counted = string_entry(u"ProductName", u"Velquor Probe");
  // "Velquor Probe" is 14 characters with its terminator. Doubling that to 28 gives the size in
  // bytes, and taken as characters it would reach past the end of the block, so the reader must
  // accept both meanings.
  bytes_counted.value_length = static_cast<std::uint16_t>(bytes_counted.value_length * 2);
  const Bytes version =
      encode(version_info({string_file_info({string_table(u"040904B0", {bytes_counted})})}));
  EXPECT_EQ(identity_of(build_pe(version)), (VersionIdentity{{"Velquor Probe"}, {}, {}}));
}

TEST(VersionIdentity, TablesWithTheSameKeyAreOneTable) {
  // The first and the third key differ only in the case of one letter, so tables cannot be grouped
  // by the raw text of their keys.
  const Bytes version = encode(version_info({string_file_info(
      {string_table(u"040904B0", {string_entry(u"ProductName", u"Zeta")}),
       string_table(u"040704B0", {string_entry(u"ProductName", u"Delta")}),
       string_table(u"040904b0", {string_entry(u"ProductName", u"Alpha")})})}));
  // 0409/04B0 holds Zeta and Alpha, sorted by value; it sorts after 0407 as no table is declared.
  EXPECT_EQ(identity_of(build_pe(version)), (VersionIdentity{{"Delta", "Alpha", "Zeta"}, {}, {}}));
}

// ---- malformed images: each names the file and one of the known texts, and reads nothing
// outside the image (the sanitizer build checks that) ----

struct Malformed {
  const char* name;
  // A std::function rather than a plain pointer, since some of the patches capture offsets from
  // the test.
  std::function<void(Bytes&)> patch;
  std::string_view want;  // the whole error after "probe.dll: ", up to its own detail
};

TEST(VersionIdentity, MalformedImagesGiveTheirErrors) {
  const Bytes good = build_pe(encode(version_info({string_file_info({kEnglish})})));
  // Makes sure that the unpatched image reads well. Otherwise an error might come from the image
  // itself and not from the patch.
  ASSERT_TRUE(identity_of(good).has_value());
  // Relative to dirs, the number of directories lies 4 bytes before it and the resource RVA 16
  // bytes after it, behind two entries of 8 bytes. In a section header the file offset of the data
  // is at 20.
  const std::size_t dirs = Layout::directories(false);
  const std::size_t section = Layout::sections(false);
  // Some numbers in the texts are derived. An optional header of 120 bytes holds the 112 fixed
  // ones and a single directory, not 16. Setting 0xFFFF named entries adds to the one ID entry
  // already there, giving 65536, so the sum must not be kept in 16 bits. The offset 0xFFFFFFF0 is
  // reported as 0x7FFFFFF0 because its high bit is only the directory mark.
  const Malformed cases[] = {
      {"empty file", [](Bytes& b) { b.clear(); }, "not a valid PE file: file of 0 bytes"},
      {"no MZ", [](Bytes& b) { b[0] = 'Z'; }, "not a valid PE file: no MZ signature"},
      {"PE header past the end", [](Bytes& b) { put32(b, 0x3C, 0xFFFFFFF0); },
       "not a valid PE file: PE header offset 0xFFFFFFF0 lies outside"},
      {"no PE signature", [](Bytes& b) { b[Layout::kPe] = 'X'; },
       "not a valid PE file: no PE signature"},
      {"unknown magic", [](Bytes& b) { put16(b, Layout::kOptional, 0x107); },
       "not a valid PE file: unknown optional header magic 0x107"},
      {"optional header past the end", [](Bytes& b) { put16(b, Layout::kPe + 20, 0xFFFF); },
       "not a valid PE file: optional header of 65535 bytes runs past"},
      {"optional header too short", [](Bytes& b) { put16(b, Layout::kPe + 20, 100); },
       "not a valid PE file: optional header of 100 bytes is too short"},
      {"data directories past the optional header",
       [](Bytes& b) { put16(b, Layout::kPe + 20, 120); },
       "not a valid PE file: 16 data directories run past"},
      {"section count past the end", [](Bytes& b) { put16(b, Layout::kPe + 6, 0xFFFF); },
       "not a valid PE file: section table of 65535 sections runs past"},
      {"two data directories", [&](Bytes& b) { put32(b, dirs - 4, 2); },
       "no resource directory: the image declares 2 data directories"},
      {"no resource directory", [&](Bytes& b) { put32(b, dirs + 16, 0); },
       "no resource directory: the image has no resources"},
      {"resource RVA outside every section", [&](Bytes& b) { put32(b, dirs + 16, 0x90000); },
       "no resource directory: resource directory at RVA 0x90000: RVA 0x90000 lies outside"},
      {"section data past the end", [&](Bytes& b) { put32(b, section + 20, 0x7FFFFF00); },
       "no resource directory: resource directory at RVA 0x1000: RVA 0x1000 lies outside"},
      {"section data cut by the end", [](Bytes& b) { b.resize(Layout::kRsrc + 8); },
       "no resource directory: resource directory at RVA 0x1000 is cut off"},
      {"root entries past the section",
       [](Bytes& b) { put16(b, Layout::kRsrc + 12, 0xFFFF); },
       "no version resource: resource directory at offset 0x0 declares 65536 entries"},
      {"no version type", [](Bytes& b) { put32(b, Layout::kTypeEntry, 3); },
       "no version resource: the image has no version resource"},
      {"type entry is data", [](Bytes& b) { put32(b, Layout::kTypeEntry + 4, 0x48); },
       "no version resource: version resource level 1 is data"},
      {"name level loops to the root",
       [](Bytes& b) { put32(b, Layout::kTypeEntry + 4, 0x80000000); },
       "no version resource: resource directory at offset 0x0 loops"},
      {"language level loops to the name level",
       [](Bytes& b) { put32(b, Layout::kNameEntry + 4, 0x80000018); },
       "no version resource: resource directory at offset 0x18 loops"},
      {"language entry is another directory",
       [](Bytes& b) { put32(b, Layout::kLanguageEntry + 4, 0x80000048); },
       "no version resource: version resource tree is deeper than three levels"},
      {"subdirectory outside the section",
       [](Bytes& b) { put32(b, Layout::kTypeEntry + 4, 0xFFFFFFF0); },
       "no version resource: resource directory at offset 0x7FFFFFF0 lies outside"},
      {"empty name directory", [](Bytes& b) { put16(b, Layout::kRsrc + 0x18 + 14, 0); },
       "no version resource: version resource directory at offset 0x18 is empty"},
      {"data entry outside the section",
       [](Bytes& b) { put32(b, Layout::kLanguageEntry + 4, 0x7FFFFFF8); },
       "no version resource: version resource data entry at offset 0x7FFFFFF8 lies outside"},
      {"data RVA outside the file", [](Bytes& b) { put32(b, Layout::kDataEntry, 0x50000); },
       "no version resource: version resource data: RVA 0x50000 lies outside"},
      {"data size past the file", [](Bytes& b) { put32(b, Layout::kDataEntry + 4, 0x100000); },
       "no version resource: version resource data: 1048576 bytes at RVA 0x1058 run past"},
      {"root block past the resource data",
       [](Bytes& b) { put32(b, Layout::kDataEntry + 4, 8); },
       "no version resource: version block at offset 0x0 has length"},
      {"resource data shorter than a block header",
       [](Bytes& b) { put32(b, Layout::kDataEntry + 4, 4); },
       "no version resource: version block at offset 0x0 is cut off by its parent"},
  };
  for (const Malformed& c : cases) {
    // A new copy for each case, so patches do not add up.
    Bytes image = good;
    c.patch(image);
    const std::string error = error_of(image);
    EXPECT_TRUE(error.starts_with(fmt::format("probe.dll: {}", c.want)))
        << c.name << "\n  got: " << error;
  }
}

// Here the image around the resource is sound, and only one block inside the resource is wrong.
TEST(VersionIdentity, MalformedVersionBlocksGiveTheirErrors) {
  struct Case {
    const char* name;
    VBlock root;
    std::string_view want;
  };
  VBlock long_table = kEnglish;
  // 1024 bytes are declared, while the table really has 132: 24 for its header and key, 60 and 48
  // for its two strings. The parent's length stays true, so it leaves exactly those 132.
  long_table.length = 0x400;
  VBlock short_string = string_entry(u"ProductName", u"x");
  // Less than the six bytes of the header, so a reader that trusted it could never step over the
  // block properly.
  short_string.length = 4;
  VBlock open_key = string_entry(u"ProductName", u"x");
  // Without its terminator the key ends at 6 + 22 = 28 bytes, a multiple of four. No padding is
  // added, and with no value either there is no zero that could pass for the terminator.
  open_key.key_terminated = false;
  open_key.value = {};
  open_key.value_length = 0;
  // Two characters fill the declared length completely and the block ends there, so no terminator
  // can be found.
  const VBlock open_value = block(u"ProductName", 1, {'a', 0, 'b', 0}, 2);
  // The first child is the Translation block; it holds a single pair of 4 bytes but declares 200.
  VBlock long_translations = var_file_info({{0x0409, 0x04B0}});
  long_translations.children[0].value_length = 200;
  VBlock wrong_root = version_info({string_file_info({kEnglish})});
  wrong_root.key = u"VS_VERSION";
  VBlock long_fixed = version_info({});
  // 0xF000 is 61440 bytes, against the 52 that are there.
  long_fixed.value_length = 0xF000;
  // The offsets count from the start of the resource. The root takes 0x5C bytes up to its first
  // child, StringFileInfo then 0x24 up to its table at 0x80, and the table 0x18 up to its first
  // string at 0x98. VarFileInfo takes 0x20 up to its list, hence 0x7C.
  const Case cases[] = {
      {"table longer than its parent", version_info({string_file_info({long_table})}),
       "version block at offset 0x80 has length 1024, past its parent (132 bytes left)"},
      {"block shorter than its header",
       version_info({string_file_info({string_table(u"040904B0", {short_string})})}),
       "version block at offset 0x98 has length 4, shorter than its header"},
      {"key without terminator",
       version_info({string_file_info({string_table(u"040904B0", {open_key})})}),
       "version block at offset 0x98: key has no terminator"},
      {"string without terminator",
       version_info({string_file_info({string_table(u"040904B0", {open_value})})}),
       "version string \"ProductName\" at offset 0x98 has no terminator"},
      {"translation list past its block", version_info({long_translations}),
       "translation list at offset 0x7C has 200 bytes, past its block"},
      {"table key not hex",
       version_info({string_file_info({string_table(u"0409-4B0", {})})}),
       "string table key \"0409-4B0\" is not a language and code page"},
      {"table key too short", version_info({string_file_info({string_table(u"0409", {})})}),
       "string table key \"0409\" is not a language and code page"},
      {"root that is not VS_VERSION_INFO", wrong_root,
       "version resource starts with \"VS_VERSION\", not VS_VERSION_INFO"},
      {"fixed information past its block", long_fixed,
       "fixed file information of 61440 bytes runs past its block"},
  };
  for (const Case& c : cases) {
    const std::string error = error_of(build_pe(encode(c.root)));
    EXPECT_TRUE(error.starts_with(fmt::format("probe.dll: no version resource: {}", c.want)))
        << c.name << "\n  got: " << error;
  }
}

TEST(VersionIdentity, NoWantedKeyIsAnError) {
  // CompanyName is not one of the wanted keys and the ProductName is blank after trimming, so
  // nothing is left. That is reported as an error of its own, without "no version resource" in
  // front.
  const Bytes version = encode(version_info({string_file_info({string_table(
      u"040904B0", {string_entry(u"CompanyName", u"Velquor"),
                    string_entry(u"ProductName", u" \t ")})})}));
  EXPECT_EQ(error_of(build_pe(version)),
            "probe.dll: version resource has no ProductName, ProductVersion or FileVersion string");
}

TEST(VersionIdentity, EveryCutOfAnImageIsAnErrorNeverAFault) {
  const Bytes good = build_pe(encode(version_info({string_file_info({kEnglish}),
                                                   var_file_info({{0x0409, 0x04B0}})})));
  // Tries each length from 0 up to one byte less than the whole image.
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    const Bytes image(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    auto identity = identity_of(image);
    // Only the zero padding at the end of the section can go unnoticed.
    if (identity) {
      // A lower bound: an image cut before this offset has lost all of the version data, so
      // reading it cannot succeed.
      EXPECT_GE(cut, Layout::kVersion) << cut;
      continue;
    }
    EXPECT_TRUE(has_known_inner_text(identity.error(), "probe.dll")) << identity.error();
  }
}

// ---- files: mapping, and DLLs built by the MinGW toolchain ----

TEST(VersionIdentityFile, FilesThatCannotBeReadNameThePath) {
  TempDir dir;
  const fs::path missing = dir.path() / "missing.dll";
  const std::string missing_text = read_version_identity(missing).error();
  // A folder exists but has no content to map, which takes a different path from a missing file.
  const std::string folder_text = read_version_identity(dir.path()).error();
#ifdef _WIN32
  // The path appears twice, once from the reader's own prefix and once from the message on the
  // file. On Windows only this start is compared, and the system's text after it is left open.
  EXPECT_TRUE(missing_text.starts_with(missing.string() + ": cannot read " + missing.string() +
                                       ": "))
      << missing_text;
  EXPECT_TRUE(folder_text.starts_with(dir.path().string() + ": cannot read ")) << folder_text;
#else
  EXPECT_EQ(missing_text, missing.string() + ": cannot read " + missing.string() +
                              ": No such file or directory");
  EXPECT_EQ(folder_text, dir.path().string() + ": cannot read " + dir.path().string() +
                             ": Is a directory");
  // A FIFO where the module was is refused, never waited on.
  const fs::path fifo = dir.path() / "fifo.dll";
  // Nothing opens the FIFO for writing, so an ordinary blocking open for reading would hang the
  // test here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(read_version_identity(fifo).error(),
            fifo.string() + ": cannot read " + fifo.string() + ": not a regular file");
#endif
  // An empty file is no PE.
  const fs::path empty = dir.path() / "empty.dll";
  // An empty file can be opened, so the failure must come from the PE check and not from "cannot
  // read".
  fixture::write_bytes_file(empty, {});
  EXPECT_TRUE(read_version_identity(empty).error().starts_with(empty.string() +
                                                               ": not a valid PE file: "));
}

#ifdef VELQUOR_PE_TEST_DLLS
// Compiled only if the build defines VELQUOR_PE_TEST_DLLS, the folder of the test DLLs, as a
// string.
class BuiltDll : public ::testing::Test {
 protected:
  static fs::path dll(std::string_view name) { return fs::path(VELQUOR_PE_TEST_DLLS) / name; }
};

TEST_F(BuiltDll, LanguagesFollowTheTranslationListThenLanguageOrder) {
  // Several languages in one version resource: the declared translations come first in their
  // order, each once and only when a table has exactly that language and code page; the other
  // tables follow by language, then code page. Within a table, keys then values sort byte-wise,
  // so PRODUCTNAME comes before ProductName. Repeats are dropped, case differences are not.
  const VersionIdentity want{
      {"Velquor Probe 2026", "velquor probe 2026", "Velquor Sonde f\u00FCr Fu\u00DF",
       "Velquor Alfa", "Velquor Sonda"},
      {"26.1.0"},
      {"26.1.0.1"}};
  // The PE32+ and the PE32 file must give the same lists, in the same order.
  for (const char* name : {"languages.dll", "languages32.dll"}) {
    EXPECT_EQ(read_version_identity(dll(name)), want) << name;
  }
}

TEST_F(BuiltDll, DeclaredEnglishComesBeforeUndeclaredGerman) {
  // Declared 0409/04B0 with tables 0409/04B0 and 0407/04E4: English first, then German.
  EXPECT_EQ(read_version_identity(dll("two_languages.dll")),
            (VersionIdentity{{"Velquor Probe", "Velquor Sonde"}, {"1.0 en", "1.0 de"}, {}}));
}

TEST_F(BuiltDll, OfSeveralVersionResourcesTheFirstLanguageIsRead) {
  // One version resource per language: only the first in directory order (the lowest language
  // ID, here German) is read.
  EXPECT_EQ(read_version_identity(dll("two_resources.dll")),
            (VersionIdentity{{"Velquor German resource"}, {}, {}}));
}

TEST_F(BuiltDll, ReadsTheModuleOfACompiledDll) {
  EXPECT_EQ(read_version_identity(dll("module.dll")),
            (VersionIdentity{{"Football Manager 2026"}, {"26.2.1"}, {"26.2.1.0"}}));
}

TEST_F(BuiltDll, OnlyAFileVersionIsNoError) {
  // One of the three kinds of string is enough; the other lists are simply empty.
  EXPECT_EQ(read_version_identity(dll("file_version_only.dll")),
            (VersionIdentity{{}, {}, {"1.0.0.7"}}));
}

TEST_F(BuiltDll, FilesWithoutAnIdentityNameThePathAndTheReason) {
  struct Case {
    const char* name;
    std::string_view want;
  };
  const Case cases[] = {
      {"no_identity.dll",
       "version resource has no ProductName, ProductVersion or FileVersion string"},
      {"no_version.dll", "no version resource: the image has no version resource"},
      {"no_resources.dll", "no resource directory: the image has no resources"},
  };
  for (const Case& c : cases) {
    // Compares the complete text, so nothing may follow the reason in these cases.
    EXPECT_EQ(read_version_identity(dll(c.name)).error(),
              fmt::format("{}: {}", dll(c.name).string(), c.want));
  }
}

TEST_F(BuiltDll, TruncatedFilesAreErrors) {
  const Bytes whole = read_file(dll("module.dll"));
  // The image is parsed here only to learn where its version data lies, as the offset depends on
  // how the DLL was linked.
  auto pe = pe::PeImage::parse(whole, pe::PeFormat::Pe32Plus);
  ASSERT_TRUE(pe.has_value());
  auto resources = pe->resource_directory();
  ASSERT_TRUE(resources.has_value());
  auto version = resources->find_version_resource();
  ASSERT_TRUE(version.has_value());
  // The found data is a view into whole, so the distance between the two pointers is its file
  // offset. This needs whole to stay alive and unchanged.
  const auto version_at = static_cast<std::size_t>(version->data() - whole.data());

  struct Case {
    std::size_t cut;
    std::string_view want;
  };
  // The early cuts leave nothing, the MZ letters alone, or one byte less than the 64 of the DOS
  // header. At version_at the directory tree is still readable but its data is gone; the last cut
  // goes through the middle of that data.
  const Case cases[] = {
      {0, "not a valid PE file: "},
      {2, "not a valid PE file: "},
      {63, "not a valid PE file: "},
      {200, "not a valid PE file: "},  // inside the optional header
      {version_at, "no version resource: "},
      {version_at + version->size() / 2, "no version resource: "},
  };
  TempDir dir;
  const fs::path cut_path = dir.path() / "cut.dll";
  for (const Case& c : cases) {
    // The same path is written anew for each cut, so the error must show this name each time.
    fixture::write_bytes_file(cut_path, ByteView(whole).first(c.cut));
    auto identity = read_version_identity(cut_path);
    ASSERT_FALSE(identity.has_value()) << c.cut;
    EXPECT_TRUE(identity.error().starts_with(fmt::format("{}: {}", cut_path.string(), c.want)))
        << c.cut << ": " << identity.error();
  }
}
#else
// Takes the place of the fixture and its tests in the other branch, so that a build without the
// DLLs reports a skipped test and does not pass over them silently.
TEST(BuiltDll, Skipped) { GTEST_SKIP() << "MinGW-w64 was not found: no test DLLs were built"; }
#endif

// ---- the Windows DLLs of Debian's Wine package ----

const fs::path kWineDlls = "/usr/lib/x86_64-linux-gnu/wine";
// Far below the count expected from Wine 8, so other packages with fewer modules still pass, while
// a reader that fails on nearly everything does not.
constexpr int kMinimumWineIdentities = 100;

TEST(WineDlls, KnownModulesReadTheirIdentity) {
  if (!fs::is_directory(kWineDlls / "x86_64-windows")) {
    GTEST_SKIP() << kWineDlls << " is missing: install Debian's wine64 package";
  }
  auto zlib = read_version_identity(kWineDlls / "x86_64-windows" / "zlib1.dll");
  ASSERT_TRUE(zlib.has_value()) << zlib.error();
  // These are real files from outside the project, so they check the reader against resources that
  // neither the builder above nor the test DLLs shaped.
  EXPECT_EQ(zlib->product_names, Strings{"zlib"});
  EXPECT_EQ(zlib->product_versions.size(), 1U);
  // The 32-bit build of the same library is a PE32 file.
  if (fs::exists(kWineDlls / "i386-windows" / "zlib1.dll")) {
    // Compares the whole identity, so the PE32 file must agree in all three lists.
    EXPECT_EQ(read_version_identity(kWineDlls / "i386-windows" / "zlib1.dll"), zlib);
  }
  // kernel32 carries one version resource per language; one of them is read.
  auto kernel32 = read_version_identity(kWineDlls / "x86_64-windows" / "kernel32.dll");
  ASSERT_TRUE(kernel32.has_value()) << kernel32.error();
  EXPECT_EQ(kernel32->product_names.size(), 1U);
  EXPECT_FALSE(kernel32->file_versions.empty());
}

TEST(WineDlls, EveryFileGivesAnIdentityOrAKnownError) {
  if (!fs::is_directory(kWineDlls / "x86_64-windows")) {
    GTEST_SKIP() << kWineDlls << " is missing: install Debian's wine64 package";
  }
  int read = 0;
  for (const char* arch : {"x86_64-windows", "i386-windows"}) {
    // The 32-bit folder may be absent; the 64-bit one was checked above.
    if (!fs::is_directory(kWineDlls / arch)) continue;
    for (const auto& entry : fs::directory_iterator(kWineDlls / arch)) {
      const fs::path& path = entry.path();
      auto identity = read_version_identity(path);
      if (!identity) {
        // Checked in two steps: the error must have a known form, and then be one of the two that
        // mean the file has no version resource. A parsing error in a Wine module would pass the
        // first and fail the second.
        EXPECT_TRUE(has_known_inner_text(identity.error(), path.string())) << identity.error();
        // Wine's own modules are well formed: the only failures are missing resources.
        EXPECT_TRUE(identity.error().ends_with(": the image has no resources") ||
                    identity.error().ends_with(": the image has no version resource"))
            << identity.error();
        continue;
      }
      // Counts successes only, for the minimum at the end.
      ++read;
      // Pointers, so the three lists are checked in one loop without copying them.
      for (const Strings* list : {&identity->product_names, &identity->product_versions,
                                  &identity->file_versions}) {
        for (const std::string& value : *list) {
          // Trimming a value again must change nothing, none may be empty, and each may occur once
          // in its list: the same rules the built resources test, now on real data.
          EXPECT_EQ(trim_version_value(value), value) << path;
          EXPECT_FALSE(value.empty()) << path;
          EXPECT_EQ(std::count(list->begin(), list->end(), value), 1) << path;
        }
      }
    }
  }
  std::printf("read the version identity of %d Wine modules\n", read);
  // Wine 8 gives over 200 of its modules a version resource: a count near zero means the files
  // were never read, not that they all lack one.
  EXPECT_GE(read, kMinimumWineIdentities);
}

}  // namespace
}  // namespace velquor::game_identity
