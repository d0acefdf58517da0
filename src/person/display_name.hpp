#pragma once
// The short form of a person's full name, shared by players and staff.

#include <string>
#include <string_view>

namespace velquor::person {

// The first and the last word (split at Unicode white space) joined by one blank; one word
// alone; a text without words unchanged.
std::string short_display_name(std::string_view full_name);

}  // namespace velquor::person
