#pragma once
// Fallible operations return a value or the system's own error text, word for word.

#include <expected>
#include <string>
#include <utility>

namespace velquor {

template <class T>
using Result = std::expected<T, std::string>;

// Builds the error side of a Result: `return fail("unreadable player record");`
inline std::unexpected<std::string> fail(std::string text) {
  return std::unexpected<std::string>(std::move(text));
}

}  // namespace velquor
