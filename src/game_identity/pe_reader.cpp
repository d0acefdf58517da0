/*
 * Walks a PE image held in memory from its DOS header down to the strings of its version resource.
 * PeImage::parse bounds and decodes the headers, and the section list it builds then turns RVAs
 * into views of file data. The resource tree is one such view; find_version_resource descends its
 * three levels and goes back to the image for the bytes that the data entry points at.
 * parse_version_info reads those bytes as nested blocks, with read_block holding each block inside
 * its parent. Malformed input comes back as an error value, and the views refer to the caller's
 * buffer.
 */
#include "game_identity/pe_reader.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "core/hex.hpp"
#include "core/text.hpp"

namespace velquor::game_identity::pe {

namespace {

constexpr std::uint16_t kMagicPe32 = 0x10B;
constexpr std::uint16_t kMagicPe32Plus = 0x20B;
// Caps how many directory entries are read, whatever count the header declares.
constexpr std::uint32_t kMaxDataDirectories = 16;
constexpr std::uint32_t kResourceDirectoryIndex = 2;
constexpr std::uint32_t kResourceTypeVersion = 16;
// In an entry's target this bit marks a subdirectory; the remaining 31 bits are the offset from
// the start of the tree.
constexpr std::uint32_t kHighBit = 0x80000000U;
// Three 16-bit fields: length, value length and type. The key follows directly.
constexpr std::size_t kBlockHeaderSize = 6;

// Errors built here leave other_format false, so the caller does not retry with the other format.
std::unexpected<ParseError> parse_error(std::string text) {
  return std::unexpected(ParseError{false, std::move(text)});
}

// Reads that the caller has bounded already; a miss here would be a reader fault, which the
// guard around the reader turns into its error.
template <class T>
T read(ByteView bytes, std::size_t offset) {
  return load_le<T>(bytes, offset).value();
}

// Compares size with the room left instead of adding it to offset, so a huge offset or size cannot
// wrap around. With 100 bytes, offset 90 and size 16, the room is 10 and the answer is false. A
// size of 0 at the very end fits.
bool fits(ByteView bytes, std::uint64_t offset, std::uint64_t size) {
  return offset <= bytes.size() && size <= bytes.size() - offset;
}

// ---- resource tree ----

struct DirectoryEntry {
  std::uint32_t name = 0;    // an ID, or a name string's offset with the high bit
  std::uint32_t target = 0;  // a data entry's offset, or a subdirectory's with the high bit
};

// The entries of the directory at `offset`, checked to lie in the tree.
Result<std::vector<DirectoryEntry>> directory_entries(ByteView tree, std::uint32_t offset) {
  // The fixed directory header takes 16 bytes and must fit before the two counts in it are read.
  if (!fits(tree, offset, 16)) {
    return fail(fmt::format("resource directory at offset {} lies outside the resource data",
                            hex_address(offset)));
  }
  // Named entries are counted at 12 and ID entries at 14, and both kinds follow the header in one
  // array. The sum is taken in 64 bits, as two full 16-bit counts give 131070.
  const std::uint64_t count = std::uint64_t{read<std::uint16_t>(tree, offset + 12U)} +
                              read<std::uint16_t>(tree, offset + 14U);
  if (!fits(tree, std::uint64_t{offset} + 16, count * 8)) {
    return fail(fmt::format(
        "resource directory at offset {} declares {} entries, which run past the resource data",
        hex_address(offset), count));
  }
  std::vector<DirectoryEntry> entries;
  // The count has been checked against the tree by now, so a false count cannot force a large
  // allocation.
  entries.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::size_t at = offset + 16U + static_cast<std::size_t>(i) * 8U;
    entries.push_back({read<std::uint32_t>(tree, at), read<std::uint32_t>(tree, at + 4)});
  }
  return entries;
}

// ---- version blocks ----

std::size_t align4(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

// One node of the version resource. The offsets count from the start of the whole resource, not
// from the parent, because the 4-byte alignment is measured from there.
struct Block {
  std::size_t start = 0;
  std::size_t end = 0;  // start + wLength
  std::uint16_t value_length = 0;
  std::uint16_t type = 0;  // 1 text, 0 binary
  std::string key;
  std::size_t value_start = 0;  // after the key and its padding; may equal end
};

// UTF-16 units from `from` up to the first NUL before `end`; none when there is no NUL.
std::optional<std::pair<std::u16string, std::size_t>> utf16_until_nul(ByteView data,
                                                                        std::size_t from,
                                                                        std::size_t end) {
  // The second result is the offset just after the NUL, which is where the padding before a value
  // begins. A single odd byte before `end` is not read.
  std::u16string units;
  for (std::size_t at = from; at + 2 <= end; at += 2) {
    const auto unit = static_cast<char16_t>(read<std::uint16_t>(data, at));
    if (unit == 0) return std::pair{std::move(units), at + 2};
    units.push_back(unit);
  }
  return std::nullopt;
}

std::string to_utf8(const std::u16string& units) {
  return utf16_to_utf8(std::span<const char16_t>(units.data(), units.size()));
}

// Decodes the header and key of the block at `start` and leaves its value and children to the
// caller. `start` must not exceed `parent_end`, or the subtraction below would wrap;
// for_each_child tests this before each call.
Result<Block> read_block(ByteView data, std::size_t start, std::size_t parent_end) {
  if (parent_end - start < kBlockHeaderSize) {
    return fail(fmt::format("version block at offset {} is cut off by its parent",
                            hex_address(start)));
  }
  Block block;
  block.start = start;
  const std::uint16_t length = read<std::uint16_t>(data, start);
  block.value_length = read<std::uint16_t>(data, start + 2);
  block.type = read<std::uint16_t>(data, start + 4);
  // Besides rejecting nonsense, this minimum makes for_each_child advance on every turn; a length
  // of 0 would keep it on the same block.
  if (length < kBlockHeaderSize) {
    return fail(fmt::format("version block at offset {} has length {}, shorter than its header",
                            hex_address(start), length));
  }
  // Keeps a child inside its parent, so later checks against block.end also hold for every
  // enclosing block.
  if (length > parent_end - start) {
    return fail(fmt::format("version block at offset {} has length {}, past its parent ({} bytes "
                            "left)",
                            hex_address(start), length, parent_end - start));
  }
  block.end = start + length;
  // The search stops at the block's own end, so an unterminated key cannot run on into the next
  // sibling.
  auto key = utf16_until_nul(data, start + kBlockHeaderSize, block.end);
  if (!key) {
    return fail(fmt::format("version block at offset {}: key has no terminator",
                            hex_address(start)));
  }
  block.key = to_utf8(key->first);
  // In a root block at 0 with the key VS_VERSION_INFO, the header takes 6 bytes and the 15
  // characters with their NUL take 32, so the key ends at 38 and the value starts at 40. A block
  // without a value may end before its padding does; the minimum keeps value_start from passing
  // the end, so end - value_start cannot wrap.
  block.value_start = std::min(align4(key->second), block.end);
  return block;
}

// The blocks that follow `first` inside `parent_end`, each starting on a 4-byte boundary. Fewer
// bytes than a header at the end are padding.
template <class Visit>
Result<void> for_each_child(ByteView data, std::size_t first, std::size_t parent_end,
                            Visit&& visit) {
  std::size_t at = align4(first);
  // Rounding up may carry `at` past parent_end, so the order is tested before the subtraction,
  // which is unsigned.
  while (at < parent_end && parent_end - at >= kBlockHeaderSize) {
    auto child = read_block(data, at, parent_end);
    if (!child) return fail(child.error());
    // The first error from the visitor ends the walk, and the remaining siblings are not read.
    if (auto visited = visit(*child); !visited) return visited;
    at = align4(child->end);
  }
  return {};
}

// Reads hex digits of either case, or gives nothing at the first other character. "0409" runs
// through 0, 4, 64 and 1033, which is 0x0409. Both callers pass four characters, the most that 16
// bits can hold; the length is not checked here.
std::optional<std::uint16_t> hex4(std::string_view text) {
  std::uint16_t value = 0;
  for (const char c : text) {
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = static_cast<std::uint16_t>(value * 16 + digit);
  }
  return value;
}

// Adds one table's strings to `info`. The table's key is its identity: "040904B0" gives language
// 0x0409 and code page 0x04B0.
Result<void> read_string_table(ByteView data, const Block& table, VersionInfo& info) {
  // The size test comes first because substr throws when its start lies beyond the text. A key of
  // another length leaves both halves empty and ends in the error below.
  const std::optional<std::uint16_t> language =
      table.key.size() == 8 ? hex4(std::string_view(table.key).substr(0, 4)) : std::nullopt;
  const std::optional<std::uint16_t> code_page =
      table.key.size() == 8 ? hex4(std::string_view(table.key).substr(4, 4)) : std::nullopt;
  if (!language || !code_page) {
    return fail(fmt::format("string table key \"{}\" is not a language and code page in hex",
                            table.key));
  }
  // A table whose language and code page were met before receives the new strings too, so each
  // pair occurs once in `info`. table_order in the version code sorts by that pair and so meets no
  // ties.
  auto found = std::find_if(info.string_tables.begin(), info.string_tables.end(),
                            [&](const StringTable& t) {
                              return t.language == *language && t.code_page == *code_page;
                            });
  if (found == info.string_tables.end()) {
    info.string_tables.push_back(StringTable{*language, *code_page, {}});
    // push_back may move the vector's storage, so the iterator is taken anew.
    found = info.string_tables.end() - 1;
  }
  // The reference stays valid during the walk below, because read_string appends to these entries
  // and not to string_tables.
  auto& entries = found->entries;
  const auto read_string = [&](const Block& string) -> Result<void> {
    // The declared value length is in characters or in bytes depending on the tool that wrote
    // it, so only its being 0 is taken from it; the value runs to its terminator.
    if (string.value_length == 0) {
      entries.emplace_back(string.key, std::string());
      return {};
    }
    // A nonzero value length promises a terminator inside the block; without one the whole parse
    // fails and the string is not cut short.
    auto value = utf16_until_nul(data, string.value_start, string.end);
    if (!value) {
      return fail(fmt::format("version string \"{}\" at offset {} has no terminator", string.key,
                              hex_address(string.start)));
    }
    entries.emplace_back(string.key, to_utf8(value->first));
    return {};
  };
  return for_each_child(data, table.value_start, table.end, read_string);
}

// Here the value length is taken as bytes, and the list is a run of 4-byte pairs, language first.
// A length of 8 gives two translations; a length of 6 gives one, and the last 2 bytes are ignored.
Result<void> read_translations(ByteView data, const Block& var, VersionInfo& info) {
  if (var.value_length > var.end - var.value_start) {
    return fail(fmt::format("translation list at offset {} has {} bytes, past its block",
                            hex_address(var.start), var.value_length));
  }
  for (std::size_t at = var.value_start; at + 4 <= var.value_start + var.value_length; at += 4) {
    info.translations.push_back(
        {read<std::uint16_t>(data, at), read<std::uint16_t>(data, at + 2)});
  }
  return {};
}

}  // namespace

// Each step proves that the bytes the next one reads are present: DOS header, PE signature and
// file header, optional header, directories, section table. Reordering the checks would let read()
// meet an offset that nobody has bounded.
std::expected<PeImage, ParseError> PeImage::parse(ByteView image, PeFormat format) {
  // The PE header's offset is the four bytes at 0x3C, the last of these 64.
  if (image.size() < 64) {
    return parse_error(fmt::format("file of {} bytes has no DOS header", image.size()));
  }
  if (image[0] != 'M' || image[1] != 'Z') return parse_error("no MZ signature");
  const std::uint32_t pe_offset = read<std::uint32_t>(image, 0x3C);
  // Signature, file header and the optional header's magic.
  if (!fits(image, pe_offset, 4 + 20 + 2)) {
    return parse_error(fmt::format("PE header offset {} lies outside the file of {} bytes",
                                   hex_address(pe_offset), image.size()));
  }
  // The letters P and E followed by two zero bytes, read as a little-endian number.
  if (read<std::uint32_t>(image, pe_offset) != 0x00004550) return parse_error("no PE signature");
  const std::size_t file_header = pe_offset + 4U;
  const std::uint16_t section_count = read<std::uint16_t>(image, file_header + 2);
  const std::uint16_t optional_size = read<std::uint16_t>(image, file_header + 16);
  const std::size_t optional = file_header + 20;

  const std::uint16_t magic = read<std::uint16_t>(image, optional);
  const std::uint16_t wanted = format == PeFormat::Pe32Plus ? kMagicPe32Plus : kMagicPe32;
  const std::uint16_t other = format == PeFormat::Pe32Plus ? kMagicPe32 : kMagicPe32Plus;
  // Tested before the unknown case, so the caller can tell a well-formed file of the other format
  // from a broken one and parse again.
  if (magic == other) {
    return std::unexpected(ParseError{true, fmt::format("optional header magic {} is not {}",
                                                        hex_address(magic), hex_address(wanted))});
  }
  if (magic != wanted) {
    return parse_error(fmt::format("unknown optional header magic {}", hex_address(magic)));
  }
  if (!fits(image, optional, optional_size)) {
    return parse_error(fmt::format("optional header of {} bytes runs past the end of the file",
                                   optional_size));
  }
  // PE32+ widens the four stack and heap sizes from 4 to 8 bytes, which moves the directory count
  // 16 bytes further. The wider image base takes the room of a field that PE32+ drops, so it adds
  // nothing, and the header size at 60 is the same in both.
  const std::size_t count_at = format == PeFormat::Pe32Plus ? 108 : 92;
  if (optional_size < count_at + 4) {
    return parse_error(fmt::format("optional header of {} bytes is too short", optional_size));
  }

  PeImage pe;
  pe.image_ = image;
  pe.format_ = format;
  pe.size_of_headers_ = read<std::uint32_t>(image, optional + 60);
  // The declared count is kept for data_directory_count and resource_directory, while the capped
  // one governs what is read.
  pe.declared_directories_ = read<std::uint32_t>(image, optional + count_at);
  const std::uint32_t directories = std::min(pe.declared_directories_, kMaxDataDirectories);
  // With all sixteen directories a PE32+ header needs 108 + 4 + 128 = 240 bytes, and a PE32 header
  // 224.
  if (optional_size < count_at + 4 + std::size_t{directories} * 8) {
    return parse_error(fmt::format("{} data directories run past the optional header of {} bytes",
                                   directories, optional_size));
  }
  for (std::uint32_t i = 0; i < directories; ++i) {
    const std::size_t at = optional + count_at + 4 + std::size_t{i} * 8;
    pe.directories_.push_back({read<std::uint32_t>(image, at), read<std::uint32_t>(image, at + 4)});
  }

  // The section table begins after the declared size of the optional header, which may be larger
  // than the fields read above.
  const std::size_t table = optional + optional_size;
  if (!fits(image, table, std::uint64_t{section_count} * 40)) {
    return parse_error(fmt::format("section table of {} sections runs past the end of the file",
                                   section_count));
  }
  for (std::uint16_t i = 0; i < section_count; ++i) {
    const std::size_t at = table + std::size_t{i} * 40;
    // The values follow the order of Section's members, not of the file: there the virtual size at
    // 8 comes before the virtual address at 12.
    pe.sections_.push_back({read<std::uint32_t>(image, at + 12), read<std::uint32_t>(image, at + 8),
                            read<std::uint32_t>(image, at + 16),
                            read<std::uint32_t>(image, at + 20)});
  }
  return pe;
}

// Finds the section whose file data covers `rva` and rebases the address. With a section at
// 0x3000, raw size 0x200 and raw pointer 0x1000, RVA 0x3010 becomes file offset 0x1010 and the
// tail is 0x1F0 bytes long.
Result<ByteView> PeImage::tail_at_rva(std::uint32_t rva) const {
  for (const Section& s : sections_) {
    // The raw size decides, not the virtual size, because memory beyond the raw size has no bytes
    // in the file. The first comparison keeps the subtraction from wrapping.
    if (rva < s.virtual_address || rva - s.virtual_address >= s.raw_size) continue;
    const std::uint64_t offset = std::uint64_t{s.raw_pointer} + (rva - s.virtual_address);
    const std::uint64_t section_end = std::uint64_t{s.raw_pointer} + s.raw_size;
    // A section may claim more data than the file has, so the tail ends at whichever limit comes
    // first.
    const std::uint64_t end = std::min<std::uint64_t>(section_end, image_.size());
    if (offset >= end) break;
    return image_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(end - offset));
  }
  // Data that no section holds may still lie in the headers, which map at their file offsets.
  const std::uint64_t headers_end = std::min<std::uint64_t>(size_of_headers_, image_.size());
  if (rva < headers_end) {
    return image_.subspan(rva, static_cast<std::size_t>(headers_end - rva));
  }
  return fail(fmt::format("RVA {} lies outside the file", hex_address(rva)));
}

Result<ByteView> PeImage::bytes_at_rva(std::uint32_t rva, std::uint32_t size) const {
  auto tail = tail_at_rva(rva);
  if (!tail) return tail;
  if (tail->size() < size) {
    return fail(fmt::format("{} bytes at RVA {} run past the end of the file data",
                            size, hex_address(rva)));
  }
  return tail->first(size);
}

Result<ResourceDirectory> PeImage::resource_directory() const {
  // Passing this test means at least three directories were declared and stored, so the index
  // below is in range.
  if (declared_directories_ <= kResourceDirectoryIndex) {
    return fail(fmt::format("the image declares {} data directories", declared_directories_));
  }
  const DataDirectory& dir = directories_[kResourceDirectoryIndex];
  if (dir.rva == 0) return fail("the image has no resources");
  // The tree is bounded by the section's file data; the size in the directory entry is not
  // consulted.
  auto tree = tail_at_rva(dir.rva);
  if (!tree) {
    return fail(fmt::format("resource directory at RVA {}: {}", hex_address(dir.rva), tree.error()));
  }
  if (tree->size() < 16) {
    return fail(fmt::format("resource directory at RVA {} is cut off by the end of the file data",
                            hex_address(dir.rva)));
  }
  return ResourceDirectory(*this, *tree);
}

Result<ByteView> ResourceDirectory::find_version_resource() const {
  auto root = directory_entries(tree_, 0);
  if (!root) return fail(root.error());
  // An entry with a string name has the high bit set in `name`, so it cannot equal the type ID.
  const auto type = std::find_if(root->begin(), root->end(), [](const DirectoryEntry& e) {
    return e.name == kResourceTypeVersion;
  });
  if (type == root->end()) return fail("the image has no version resource");

  // Type, name, language: the first entry of each level below the type, down to a data entry.
  // A subdirectory offset met twice is a loop.
  std::vector<std::uint32_t> visited{0};
  // In a tree with one entry per directory, the type's target 0x80000018 leads to offset 0x18, its
  // first entry 0x80000030 to 0x30, and the target 0x48 found there has no high bit and is the
  // data entry. `visited` starts with 0, the root, so a link back to the root counts as a loop
  // too.
  std::uint32_t target = type->target;
  for (int level = 1; level <= 2; ++level) {
    if ((target & kHighBit) == 0) {
      return fail(fmt::format("version resource level {} is data, not a directory", level));
    }
    const std::uint32_t offset = target & ~kHighBit;
    if (std::find(visited.begin(), visited.end(), offset) != visited.end()) {
      return fail(fmt::format("resource directory at offset {} loops back on itself",
                              hex_address(offset)));
    }
    visited.push_back(offset);
    auto entries = directory_entries(tree_, offset);
    if (!entries) return fail(entries.error());
    if (entries->empty()) {
      return fail(fmt::format("version resource directory at offset {} is empty",
                              hex_address(offset)));
    }
    target = entries->front().target;
  }
  // After two subdirectories the target has to be data; this also keeps the marker bit out of the
  // offset used below.
  if ((target & kHighBit) != 0) return fail("version resource tree is deeper than three levels");
  if (!fits(tree_, target, 16)) {
    return fail(fmt::format("version resource data entry at offset {} lies outside the resource "
                            "data",
                            hex_address(target)));
  }
  // Unlike the offsets in the tree, this is an address in the image, so the lookup goes back
  // through the section list and may end in another section.
  const std::uint32_t rva = read<std::uint32_t>(tree_, target);
  const std::uint32_t size = read<std::uint32_t>(tree_, target + 4U);
  auto data = image_->bytes_at_rva(rva, size);
  if (!data) return fail(fmt::format("version resource data: {}", data.error()));
  return data;
}

// The root block spans the resource, and its children are told apart by key. An error in any block
// read drops everything gathered so far.
Result<VersionInfo> parse_version_info(ByteView resource) {
  auto root = read_block(resource, 0, resource.size());
  if (!root) return fail(root.error());
  if (root->key != "VS_VERSION_INFO") {
    return fail(fmt::format("version resource starts with \"{}\", not VS_VERSION_INFO", root->key));
  }
  // The fixed file information is binary, its length in bytes.
  if (root->value_length > root->end - root->value_start) {
    return fail(fmt::format("fixed file information of {} bytes runs past its block",
                            root->value_length));
  }
  VersionInfo info;
  // The children follow the root's value. With the value at 40 and 52 bytes long they start at 92;
  // for_each_child does the rounding when the length is not a multiple of four.
  auto children = for_each_child(
      resource, root->value_start + root->value_length, root->end,
      [&](const Block& child) -> Result<void> {
        if (child.key == "StringFileInfo") {
          return for_each_child(resource, child.value_start, child.end,
                                [&](const Block& table) -> Result<void> {
                                  return read_string_table(resource, table, info);
                                });
        }
        if (child.key == "VarFileInfo") {
          return for_each_child(resource, child.value_start, child.end,
                                [&](const Block& var) -> Result<void> {
                                  if (var.key != "Translation") return {};
                                  return read_translations(resource, var, info);
                                });
        }
        // Children with other keys are skipped, though read_block has already checked their header
        // and key.
        return {};
      });
  if (!children) return fail(children.error());
  return info;
}

}  // namespace velquor::game_identity::pe
