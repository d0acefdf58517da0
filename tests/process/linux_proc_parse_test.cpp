// What the Linux backend makes of /proc: executable names, maps lines, file modules, PE sizes.

#ifdef __linux__

#include "process/platform/linux/proc_parse.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velquor::process::procfs {
namespace {

TEST(ProcExecutableName, LastPieceOfArgv0ElseComm) {
  struct Case {
    std::string cmdline;
    std::string comm;
    std::string name;
  };
  const Case cases[] = {
      {std::string("Z:\\games\\FM\\fm.exe\0--skip\0", 26), "fm.exe\n", "fm.exe"},
      {std::string("C:/Program Files/FM/FM.EXE\0", 27), "FM.EXE\n", "FM.EXE"},
      {std::string("/usr/bin/wine64-preloader\0fm.exe\0", 33), "fm.exe\n", "wine64-preloader"},
      {std::string("fm.exe\0", 7), "x\n", "fm.exe"},
      {"", "kworker/0:1\n", "kworker/0:1"},           // kernel threads have no command line
      {std::string("\0\0", 2), "fm.exe\n", "fm.exe"},  // an empty argv[0]
      {"/opt/game/", "game\n", "game"},                // no file name after the last slash
  };
  for (const Case& c : cases) EXPECT_EQ(executable_name(c.cmdline, c.comm), c.name);
}

TEST(ProcMaps, ParsesLinesWithAndWithoutPaths) {
  const auto file = parse_maps_line(
      "7ff800000000-7ff800001000 r--p 00000000 fd:01 1234567                    "
      "/home/u/.steam/steamapps/common/Football Manager 2026/game_plugin.dll\n");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->start, 0x7ff800000000u);
  EXPECT_EQ(file->end, 0x7ff800001000u);
  EXPECT_TRUE(file->readable);
  EXPECT_EQ(file->offset, 0u);
  EXPECT_EQ(file->device, "fd:01");
  EXPECT_EQ(file->inode, 1234567u);
  EXPECT_EQ(file->path, "/home/u/.steam/steamapps/common/Football Manager 2026/game_plugin.dll");

  const auto anonymous = parse_maps_line("7ff800001000-7ff805400000 ---p 00001000 00:00 0");
  ASSERT_TRUE(anonymous);
  EXPECT_FALSE(anonymous->readable);
  EXPECT_EQ(anonymous->offset, 0x1000u);
  EXPECT_EQ(anonymous->path, "");

  EXPECT_FALSE(parse_maps_line(""));
  EXPECT_FALSE(parse_maps_line("garbage"));
  EXPECT_FALSE(parse_maps_line("2000-1000 r--p 00000000 fd:01 1 /x"));
}

TEST(ProcMaps, FileModulesStartAtOffsetZeroAndSpanTheirMappings) {
  const std::string maps =
      "10000-11000 r--p 00000000 fd:01 10 /games/fm/game_plugin.dll\n"
      "11000-20000 rw-p 00000000 00:00 0 \n"
      "55000-56000 r--p 00000000 fd:01 20 /games/fm/fm.exe\n"
      "56000-58000 r-xp 00001000 fd:01 20 /games/fm/fm.exe\n"
      "58000-59000 rw-p 00003000 fd:01 20 /games/fm/fm.exe\n"
      "60000-61000 r--p 00005000 fd:01 30 /lib/stray.so\n"
      "70000-71000 ---p 00000000 fd:01 40 /data/a b.bin\n"
      "72000-73000 r--p 00000000 fd:01 40 /data/a b.bin\n"
      "7f000-80000 rw-p 00000000 00:00 0 [heap]\n"
      "80000-81000 r--p 00001000 fd:01 20 /games/fm/fm.exe\n";
  const auto modules = file_modules(maps);
  ASSERT_EQ(modules.size(), 4u);
  EXPECT_EQ(modules[0].path, "/games/fm/game_plugin.dll");
  EXPECT_EQ(modules[0].base, 0x10000u);
  EXPECT_EQ(modules[0].span_end, 0x11000u);
  EXPECT_EQ(modules[1].path, "/games/fm/fm.exe");
  EXPECT_EQ(modules[1].span_end, 0x81000u);  // a later mapping of the same file extends it
  EXPECT_EQ(modules[1].first_mapping_end, 0x56000u);
  EXPECT_EQ(modules[1].mappings, 4u);
  EXPECT_EQ(modules[0].mappings, 1u);
  // The same file mapped at offset 0 twice is two modules.
  EXPECT_EQ(modules[2].base, 0x70000u);
  EXPECT_FALSE(modules[2].readable);
  EXPECT_EQ(modules[3].base, 0x72000u);
  EXPECT_EQ(base_name(modules[3].path), "a b.bin");
}

TEST(ProcPeHeader, ImageAndHeaderSizes) {
  Bytes dos(64, 0);
  dos[0] = 'M';
  dos[1] = 'Z';
  store_le<std::uint32_t>(dos.data() + 60, 0x118);
  EXPECT_EQ(pe_header_offset(dos), 0x118u);
  dos[1] = 'X';
  EXPECT_EQ(pe_header_offset(dos), std::nullopt);
  EXPECT_EQ(pe_header_offset(ByteView(dos).first(63)), std::nullopt);

  Bytes pe(kPeHeaderBytes, 0);
  pe[0] = 'P';
  pe[1] = 'E';
  store_le<std::uint16_t>(pe.data() + 20, 240);
  store_le<std::uint16_t>(pe.data() + 24, 0x20B);
  store_le<std::uint32_t>(pe.data() + 80, 0x5400000);
  store_le<std::uint32_t>(pe.data() + 84, 0x400);
  const auto size_of_image = [](ByteView header) -> std::optional<std::uint32_t> {
    const auto sizes = pe_image_sizes(header);
    if (!sizes) return std::nullopt;
    return sizes->size_of_image;
  };
  ASSERT_TRUE(pe_image_sizes(pe));
  EXPECT_EQ(pe_image_sizes(pe)->size_of_headers, 0x400u);
  EXPECT_EQ(size_of_image(pe), 0x5400000u);
  store_le<std::uint16_t>(pe.data() + 24, 0x10B);
  EXPECT_EQ(size_of_image(pe), 0x5400000u);
  EXPECT_EQ(size_of_image(ByteView(pe).first(kPeHeaderBytes - 1)), std::nullopt);
  store_le<std::uint16_t>(pe.data() + 20, 63);  // too short to hold SizeOfHeaders
  EXPECT_EQ(size_of_image(pe), std::nullopt);
  store_le<std::uint16_t>(pe.data() + 20, 240);
  store_le<std::uint16_t>(pe.data() + 24, 0x107);
  EXPECT_EQ(size_of_image(pe), std::nullopt);
  store_le<std::uint16_t>(pe.data() + 24, 0x20B);
  store_le<std::uint32_t>(pe.data() + 80, 0);
  EXPECT_EQ(size_of_image(pe), std::nullopt);
  store_le<std::uint32_t>(pe.data() + 80, 0x1000);
  pe[2] = 1;
  EXPECT_EQ(size_of_image(pe), std::nullopt);
}

TEST(ProcMaps, AFileReplacedOnDiskIsMarkedAndKeepsItsName) {
  const auto modules = file_modules(
      "10000-11000 r--p 00000000 fd:01 10 /games/fm/game_plugin.dll (deleted)\n"
      "20000-21000 r--p 00000000 fd:01 11 /games/fm/game_plugin.dll\n"
      "30000-31000 r--p 00000000 fd:01 12 /games/fm/ (deleted)\n");
  ASSERT_EQ(modules.size(), 3u);
  EXPECT_TRUE(modules[0].deleted);
  EXPECT_EQ(modules[0].path, "/games/fm/game_plugin.dll");
  EXPECT_FALSE(modules[1].deleted);
  EXPECT_TRUE(modules[2].deleted);
  EXPECT_EQ(modules[2].path, "/games/fm/");

  // A later mapping of the replaced file joins its own instance, not the new file's, even where
  // both have the same inode.
  const auto same_inode = file_modules(
      "10000-11000 r--p 00000000 fd:01 10 /g/a.dll (deleted)\n"
      "20000-21000 r--p 00000000 fd:01 10 /g/a.dll\n"
      "30000-31000 r-xp 00001000 fd:01 10 /g/a.dll (deleted)\n");
  ASSERT_EQ(same_inode.size(), 2u);
  EXPECT_EQ(same_inode[0].span_end, 0x31000u);
  EXPECT_EQ(same_inode[0].mappings, 2u);
  EXPECT_EQ(same_inode[1].span_end, 0x21000u);
  EXPECT_EQ(same_inode[1].mappings, 1u);
}

// The loaded image maps its headers alone from the file (Wine places the sections apart) or
// maps its sections from the file too; a view of the file's bytes maps it in one piece.
TEST(ProcMaps, LoadedImageOrDataView) {
  const PeImageSizes sizes{0x5400000, 0x400};
  struct Case {
    std::uint64_t first_mapping;
    std::size_t mappings;
    bool image;
  };
  const Case cases[] = {
      {0x1000, 1, true},      // headers page, sections anonymous
      {0x2000, 1, false},     // more than the headers in one piece: a view of the file
      {0x3200000, 1, false},  // the whole file as data
      {0x3200000, 2, true},   // one section mapped from the file is enough
      {0x3200000, 4, true},   // sections mapped from the file at their offsets
      {0x5400000, 1, false},  // as large as the image itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_mapping);
    const FileModule module{"/g/game_plugin.dll", 0x10000, 0x10000 + c.first_mapping,
                            0x10000 + c.first_mapping, true, c.mappings, false};
    EXPECT_EQ(looks_like_loaded_image(module, sizes), c.image);
  }
  // Headers larger than a page may take a few pages.
  const FileModule big{"/g/x.dll", 0x10000, 0x13000, 0x13000, true, 1, false};
  EXPECT_TRUE(looks_like_loaded_image(big, PeImageSizes{0x100000, 0x2400}));
  EXPECT_FALSE(looks_like_loaded_image(big, PeImageSizes{0x100000, 0x400}));
  // A one-page file viewed whole is as large as its image, headers and all.
  const FileModule page{"/g/y.dll", 0x10000, 0x11000, 0x11000, true, 1, false};
  EXPECT_FALSE(looks_like_loaded_image(page, PeImageSizes{0x1000, 0x400}));
  EXPECT_TRUE(looks_like_loaded_image(page, PeImageSizes{0x2000, 0x400}));
}

}  // namespace
}  // namespace velquor::process::procfs

#endif  // __linux__
