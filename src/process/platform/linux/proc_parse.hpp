#pragma once
// Pure readers of what /proc shows about a process, kept apart from the system calls so they can
// be tested on text alone.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.hpp"

namespace velquor::process::procfs {

// The executable name a user knows a process by. A Wine process shows the Windows command line in
// /proc/PID/cmdline ("Z:\...\fm.exe") and the Wine loader as /proc/PID/exe, so the name is the last
// piece of argv[0] split on both '/' and '\'; when that is empty, the kernel's `comm`.
std::string executable_name(std::string_view cmdline, std::string_view comm);

// One line of /proc/PID/maps.
struct MapsLine {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool readable = false;
  std::uint64_t offset = 0;
  std::string device;  // "fd:01"
  std::uint64_t inode = 0;
  std::string path;  // empty for anonymous memory; may hold blanks
  // The kernel marks a mapped file that was deleted or replaced since with " (deleted)"; the
  // suffix is taken off `path`.
  bool deleted = false;
};

std::optional<MapsLine> parse_maps_line(std::string_view line);

// A file mapped into the process: one instance begins at every mapping of the file at offset 0
// (a PE module under Wine shows only its first page as a file mapping) and runs over the later
// mappings of the same file at higher offsets.
struct FileModule {
  std::string path;
  std::uint64_t base = 0;
  std::uint64_t span_end = 0;  // end of the last mapping of this instance
  std::uint64_t first_mapping_end = 0;
  bool readable = false;  // the mapping at the base can be read
  std::size_t mappings = 1;  // mappings of the file that make up this instance
  bool deleted = false;      // the file on disk is no longer the one mapped
};

// The file modules of a maps listing, in ascending base order. Only paths beginning with '/' are
// files; "[heap]", "[stack]" and the like are not.
std::vector<FileModule> file_modules(std::string_view maps);

// The last piece of a path split on '/'.
std::string_view base_name(std::string_view path);

// Reading SizeOfImage from a PE header in memory takes two steps when the PE header lies beyond
// the first bytes read: the DOS header gives its offset, the PE header the size.
inline constexpr std::size_t kPeHeaderBytes = 92;  // signature, file header, optional header up to SizeOfHeaders

// e_lfanew when the bytes begin with a DOS header ("MZ").
std::optional<std::uint32_t> pe_header_offset(ByteView dos_header);

struct PeImageSizes {
  std::uint32_t size_of_image = 0;
  std::uint32_t size_of_headers = 0;
};

// SizeOfImage and SizeOfHeaders when the bytes begin with a PE32 or PE32+ header; none for
// anything else, a zero image size included.
std::optional<PeImageSizes> pe_image_sizes(ByteView pe_header);

// Whether an instance of a PE file is the loaded image rather than a view of the file's bytes.
// The loader maps the headers alone from the file (the sections are placed apart) or maps the
// sections from the file at their own offsets; a data view maps the whole file in one piece.
bool looks_like_loaded_image(const FileModule& module, const PeImageSizes& sizes);

}  // namespace velquor::process::procfs
