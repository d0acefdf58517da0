#pragma once
// Where a player's face picture is looked for: "{uid}.png" directly inside the face-pack folder
// the user chose, and nowhere else.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velquor::profile {

// The picture's path text with every '\' turned into '/': the folder joined with "{uid}.png".
// None for UID 0, an empty or blank folder, or a folder text holding a NUL.
std::optional<std::string> face_picture_path(std::string_view folder, std::uint32_t uid);

// The address the image loader is given: "file:///" followed by the path.
std::string face_picture_url(std::string_view path);

// The path of a "file:///" address when the file it names lies directly inside `folder` once
// both are resolved (links followed, "." and ".." folded), else none: a picture that would be
// read from outside the chosen folder is not read at all.
std::optional<std::string> contained_face_file(std::string_view url, std::string_view folder);

}  // namespace velquor::profile
