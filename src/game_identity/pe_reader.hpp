#pragma once
// A reader of Windows executables (PE32+ and PE32) that goes as far as the version resource: the
// resource directory, the version resource in it, its translation list and its string tables.
// Files come from outside: every offset and length is checked against the image, and no read
// leaves it.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "core/bytes.hpp"
#include "core/result.hpp"

namespace velquor::game_identity::pe {

enum class PeFormat : std::uint8_t { Pe32Plus, Pe32 };

struct ParseError {
  // The optional header's magic is that of the other format: the caller may retry with it.
  bool other_format = false;
  std::string text;
};

struct DataDirectory {
  std::uint32_t rva = 0;
  std::uint32_t size = 0;
};

struct Section {
  std::uint32_t virtual_address = 0;
  std::uint32_t virtual_size = 0;
  std::uint32_t raw_size = 0;
  std::uint32_t raw_pointer = 0;
};

// The resource tree of an image: the bytes from the resource directory's start to the end of the
// file data that holds it, against which every entry offset is checked.
class ResourceDirectory;

class PeImage {
 public:
  // Parses the headers as `format`. When the magic names the other format the error says so.
  // The image keeps a view of `image`, which must outlive it and every view taken from it.
  static std::expected<PeImage, ParseError> parse(ByteView image, PeFormat format);

  PeFormat format() const { return format_; }
  // As declared by the header, which may claim more than the sixteen it can hold.
  std::uint32_t data_directory_count() const { return declared_directories_; }
  const std::vector<Section>& sections() const { return sections_; }

  // Exactly `size` bytes of file data at `rva`, all of them inside one section's file data (or
  // the headers) and inside the file.
  Result<ByteView> bytes_at_rva(std::uint32_t rva, std::uint32_t size) const;

  // The tree of data directory 2.
  Result<ResourceDirectory> resource_directory() const;

 private:
  // The file data from `rva` to the end of its section's file data; none when outside the file.
  Result<ByteView> tail_at_rva(std::uint32_t rva) const;

  ByteView image_;
  PeFormat format_ = PeFormat::Pe32Plus;
  std::uint32_t declared_directories_ = 0;
  std::vector<DataDirectory> directories_;  // at most sixteen
  std::uint32_t size_of_headers_ = 0;
  std::vector<Section> sections_;
};

class ResourceDirectory {
 public:
  // Refers to `image`, which must outlive it.
  ResourceDirectory(const PeImage& image, ByteView tree) : image_(&image), tree_(tree) {}

  // The data of the version resource (type 16). With several names or languages, the first in
  // directory order is taken, which is the lowest ID.
  Result<ByteView> find_version_resource() const;

 private:
  const PeImage* image_;
  ByteView tree_;
};

struct Translation {
  std::uint16_t language = 0;
  std::uint16_t code_page = 0;
  friend bool operator==(const Translation&, const Translation&) = default;
};

// One string table of the version resource, keyed by (language, code page); its entries as
// (key, value) in file order, decoded to UTF-8 and taken up to the value's terminator.
struct StringTable {
  std::uint16_t language = 0;
  std::uint16_t code_page = 0;
  std::vector<std::pair<std::string, std::string>> entries;
};

struct VersionInfo {
  std::vector<Translation> translations;  // as declared, repeats included
  // One per (language, code page), in the order first met; tables repeating a key are merged.
  std::vector<StringTable> string_tables;
};

// Parses the VS_VERSIONINFO blocks of a version resource's data.
Result<VersionInfo> parse_version_info(ByteView resource);

}  // namespace velquor::game_identity::pe
