/*
 * Checks how a picture path and its file address are built from a folder and a UID, and how such
 * an address is turned back into a file path. The way back gives a path only for a UID-named PNG
 * directly in the chosen folder, even when the address goes through a parent step or a link.
 */
#include "profile/face_picture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fixture/temp_dir.hpp"

namespace velquor::profile {
namespace {

namespace fs = std::filesystem;

TEST(FacePicturePath, UidFileInTheFolderWithForwardSlashes) {
  EXPECT_EQ(face_picture_path("C:\\faces", 123), "C:/faces/123.png");
  EXPECT_EQ(face_picture_url(*face_picture_path("C:\\faces", 123)), "file:///C:/faces/123.png");
  EXPECT_EQ(face_picture_path("/home/u/faces/", 42), "/home/u/faces/42.png");
  EXPECT_EQ(face_picture_path("/home/u/faces", 0), std::nullopt) << "UID 0 has no picture";
  EXPECT_EQ(face_picture_path("  ", 42), std::nullopt);
  // The explicit length of 4 keeps the zero byte in the view; a plain literal would end at "/x".
  EXPECT_EQ(face_picture_path(std::string_view("/x\0y", 4), 42), std::nullopt);
}

void touch(const fs::path& path) { std::ofstream(path) << "not really a png"; }

TEST(ContainedFaceFile, OnlyUidPicturesDirectlyInsideTheChosenFolder) {
  const fixture::TempDir root;
  const fs::path faces = root.path() / "faces";
  fs::create_directories(faces / "sub");
  touch(faces / "123.png");
  touch(faces / "sub" / "7.png");
  touch(root.path() / "9.png");
  const std::string folder = faces.string();
  // A POSIX path loses its leading slash, so the address has three slashes and not four; a drive
  // path is kept whole.
  const auto url = [](const fs::path& p) {
    std::string text = p.string();
    return "file:///" + text.substr(text.front() == '/' ? 1 : 0);
  };

  EXPECT_EQ(contained_face_file(url(faces / "123.png"), folder), (faces / "123.png").string());
  EXPECT_EQ(contained_face_file(face_picture_url((faces / "123.png").string()), folder),
            (faces / "123.png").string())
      << "the page's own form: file:/// then the absolute path";
  EXPECT_EQ(contained_face_file(url(faces / "123.png"), folder + "/"),
            (faces / "123.png").string());
  // 9.png exists one level up, so the refusal is due to its place and not to a missing file.
  EXPECT_EQ(contained_face_file(url(faces / ".." / "9.png"), folder), std::nullopt);
  EXPECT_EQ(contained_face_file(url(faces / "sub" / "7.png"), folder), std::nullopt);
  EXPECT_EQ(contained_face_file(url(faces / "123.jpg"), folder), std::nullopt);
  EXPECT_EQ(contained_face_file(url(faces / "x.png"), folder), std::nullopt);
  EXPECT_EQ(contained_face_file((faces / "123.png").string(), folder), std::nullopt)
      << "not a file address";

  // A link inside the folder that leads out of it is not followed.
  std::error_code error;
  // Creating a link can fail for lack of rights, as on Windows, so the error is collected and the
  // check is then skipped.
  fs::create_symlink(root.path() / "9.png", faces / "55.png", error);
  if (!error) {
    EXPECT_EQ(contained_face_file(url(faces / "55.png"), folder), std::nullopt);
  }
}

}  // namespace
}  // namespace velquor::profile
