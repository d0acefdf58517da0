/*
 * Turns the text of /proc listings and the leading bytes of a PE image into names, modules and
 * sizes, keeping no state between calls. file_modules feeds each line of a maps listing to
 * parse_maps_line and folds the file-backed ones into instances. The PE readers run in order:
 * pe_header_offset tells where the PE header lies, pe_image_sizes reads it, and
 * looks_like_loaded_image weighs those sizes against an instance.
 */
#include "process/platform/linux/proc_parse.hpp"

#include <algorithm>
#include <charconv>
#include <unordered_map>

namespace velquor::process::procfs {

std::string executable_name(std::string_view cmdline, std::string_view comm) {
  const std::string_view argv0 = cmdline.substr(0, cmdline.find('\0'));
  // "Z:\games\fm.exe" is cut at its last backslash and gives "fm.exe". An argv[0] that ends in a
  // separator leaves an empty piece and falls through to `comm`.
  const std::size_t cut = argv0.find_last_of("/\\");
  const std::string_view last = cut == std::string_view::npos ? argv0 : argv0.substr(cut + 1);
  if (!last.empty()) return std::string(last);
  std::string_view name = comm;
  while (!name.empty() && name.back() == '\n') name.remove_suffix(1);
  return std::string(name);
}

namespace {

// Takes the next blank-separated field off the front of `rest`.
std::string_view next_field(std::string_view& rest) {
  const std::size_t begin = rest.find_first_not_of(' ');
  if (begin == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(begin);
  const std::size_t end = rest.find(' ');
  const std::string_view field = rest.substr(0, end);
  // The blank that ended the field stays in `rest`; the next call skips any run of blanks.
  rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
  return field;
}

bool parse_hex(std::string_view text, std::uint64_t& value) {
  if (text.empty()) return false;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // The whole text must be consumed: "1f" gives 31, while "1fz" or a value beyond 64 bits fails.
  return ec == std::errc() && ptr == text.data() + text.size();
}

bool parse_dec(std::string_view text, std::uint64_t& value) {
  if (text.empty()) return false;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

std::optional<MapsLine> parse_maps_line(std::string_view line) {
  while (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  std::string_view rest = line;
  const std::string_view range = next_field(rest);
  const std::string_view perms = next_field(rest);
  const std::string_view offset = next_field(rest);
  const std::string_view device = next_field(rest);
  const std::string_view inode = next_field(rest);
  MapsLine out;
  const std::size_t dash = range.find('-');
  if (dash == std::string_view::npos || !parse_hex(range.substr(0, dash), out.start) ||
      !parse_hex(range.substr(dash + 1), out.end) || out.end < out.start) {
    return std::nullopt;
  }
  // Four permission characters are required, so perms[0] below is always present.
  if (perms.size() < 4 || !parse_hex(offset, out.offset) || device.empty() ||
      !parse_dec(inode, out.inode)) {
    return std::nullopt;
  }
  out.readable = perms[0] == 'r';
  out.device = std::string(device);
  // The path is the rest of the line after the padding; it may itself hold blanks.
  const std::size_t path_begin = rest.find_first_not_of(' ');
  if (path_begin != std::string_view::npos) out.path = std::string(rest.substr(path_begin));
  constexpr std::string_view kDeleted = " (deleted)";
  if (out.path.size() > kDeleted.size() && out.path.ends_with(kDeleted)) {
    out.path.resize(out.path.size() - kDeleted.size());
    out.deleted = true;
  }
  return out;
}

std::vector<FileModule> file_modules(std::string_view maps) {
  std::vector<FileModule> out;
  // The latest instance of every mapped file, by device, inode and path.
  std::unordered_map<std::string, std::size_t> latest;
  while (!maps.empty()) {
    const std::size_t eol = maps.find('\n');
    const std::string_view text = maps.substr(0, eol);
    maps = eol == std::string_view::npos ? std::string_view{} : maps.substr(eol + 1);
    const auto line = parse_maps_line(text);
    // A malformed line is skipped like an anonymous one, without failing the listing.
    if (!line || line->path.empty() || line->path.front() != '/') continue;
    std::string key = line->device;
    key += ' ';
    key += std::to_string(line->inode);
    key += ' ';
    key += line->path;
    // parse_maps_line took the suffix off the path; putting it back keeps a deleted file's
    // mappings apart from those of a live file at the same path.
    if (line->deleted) key += " (deleted)";
    if (line->offset == 0) {
      // A further mapping at offset 0 takes over the key, so later mappings extend the newest
      // instance.
      latest[key] = out.size();
      out.push_back(FileModule{line->path, line->start, line->end, line->end, line->readable, 1,
                               line->deleted});
      continue;
    }
    const auto it = latest.find(key);
    if (it == latest.end()) continue;
    FileModule& module = out[it->second];
    // Offset 0 at 0x1000-0x2000, then a higher offset at 0x5000-0x6000, gives base 0x1000,
    // span_end 0x6000 and two mappings. A mapping that does not extend the span is not counted.
    if (line->start >= module.base && line->end > module.span_end) {
      module.span_end = line->end;
      ++module.mappings;
    }
  }
  return out;
}

std::string_view base_name(std::string_view path) {
  const std::size_t cut = path.rfind('/');
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::optional<std::uint32_t> pe_header_offset(ByteView dos_header) {
  if (dos_header.size() < 64 || dos_header[0] != 'M' || dos_header[1] != 'Z') return std::nullopt;
  // The field fills the last four of the 64 bytes checked above. Its value is returned as read,
  // with no range check.
  return load_le<std::uint32_t>(dos_header, 60);
}

std::optional<PeImageSizes> pe_image_sizes(ByteView pe_header) {
  if (pe_header.size() < kPeHeaderBytes) return std::nullopt;
  if (pe_header[0] != 'P' || pe_header[1] != 'E' || pe_header[2] != 0 || pe_header[3] != 0) {
    return std::nullopt;
  }
  // SizeOfImage and SizeOfHeaders sit 56 and 60 bytes into the optional header in both PE32 and
  // PE32+.
  const auto optional_size = load_le<std::uint16_t>(pe_header, 20);
  const auto magic = load_le<std::uint16_t>(pe_header, 24);
  // 64 is where SizeOfHeaders ends (60 + 4). The dereferences rely on the kPeHeaderBytes check:
  // the furthest load ends at byte 88 of 92.
  if (*optional_size < 64 || (*magic != 0x10B && *magic != 0x20B)) return std::nullopt;
  const auto size = load_le<std::uint32_t>(pe_header, 24 + 56);
  if (*size == 0) return std::nullopt;
  return PeImageSizes{*size, *load_le<std::uint32_t>(pe_header, 24 + 60)};
}

bool looks_like_loaded_image(const FileModule& module, const PeImageSizes& sizes) {
  if (module.mappings > 1) return true;
  constexpr std::uint64_t kPage = 0x1000;
  // Rounds up to whole pages: 0x400 becomes 0x1000 and 0x1200 becomes 0x2000. The 64-bit sum
  // cannot wrap for a huge header size.
  const std::uint64_t headers = (std::uint64_t{sizes.size_of_headers} + kPage - 1) / kPage * kPage;
  const std::uint64_t first = module.first_mapping_end - module.base;
  // With 0x400 header bytes and a 0x5000 image, a single 0x1000 mapping passes and a 0x4000 view
  // of the whole file does not.
  return first <= std::max(headers, kPage) && first < sizes.size_of_image;
}

}  // namespace velquor::process::procfs
