#pragma once
// A small strict JSON reader over a text in memory, read left to right without building a tree:
// the settings reader asks for the values it knows and skips the rest. Everything it takes is
// JSON as the standard writes it (no comments, no trailing commas, no byte-order mark); any
// departure makes the call that meets it fail. Nesting beyond the depth limit fails too, so a
// hostile file can neither exhaust the stack nor take long: each byte is looked at once.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velquor::settings {

class JsonReader {
 public:
  JsonReader(std::string_view text, std::size_t max_depth) : text_(text), max_depth_(max_depth) {}

  // The next character after white space, or none at the end.
  std::optional<char> peek();
  // True when only white space remains.
  bool at_end();

  std::optional<std::string> read_string();
  // A number in JSON's own form; none for another form and beyond the 64-bit float range.
  std::optional<double> read_number();
  std::optional<bool> read_bool();
  bool read_null();
  // Skips one value of any kind, checking its form; `depth` is the value's own nesting level.
  bool skip_value(std::size_t depth);

  // Reads an object at nesting level `depth`: `member(key)` is called with the reader at the
  // member's value, must read that value and returns false to fail the object.
  template <class Member>
  bool read_object(std::size_t depth, Member&& member) {
    if (depth > max_depth_ || !take('{')) return false;
    if (take('}')) return true;
    do {
      if (peek() != '"') return false;
      const auto key = read_string();
      if (!key || !take(':') || !member(*key)) return false;
    } while (take(','));
    return take('}');
  }

  // Reads an array at nesting level `depth`: `item(index)` reads the element at the reader and
  // returns false to fail the array.
  template <class Item>
  bool read_array(std::size_t depth, Item&& item) {
    if (depth > max_depth_ || !take('[')) return false;
    if (take(']')) return true;
    std::size_t index = 0;
    do {
      if (!item(index++)) return false;
    } while (take(','));
    return take(']');
  }

 private:
  void skip_white_space();
  // Takes `c` after white space when it comes next.
  bool take(char c);
  bool take_word(std::string_view word);
  // The text of a number in JSON's form, not yet converted.
  std::optional<std::string_view> scan_number();
  std::optional<char32_t> read_hex4();

  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t max_depth_;
};

}  // namespace velquor::settings
