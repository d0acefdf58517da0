/*
 * Walks a JSON text with one cursor, `at_`, which moves past what has been taken and never passes
 * the end of the text. Values, names and punctuation are looked for after white space, and `peek`
 * shows the character that decides which kind of value follows. Objects and arrays run through the
 * header's templates, which call back for each element, so `skip_value` recurses through them. A
 * failed call may leave the cursor inside a token, so a caller should give up the whole text.
 */
#include "settings/json_reader.hpp"

#include "core/text.hpp"
#include "settings/decimal.hpp"

namespace velquor::settings {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void JsonReader::skip_white_space() {
  while (at_ < text_.size()) {
    const char c = text_[at_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
    ++at_;
  }
}

std::optional<char> JsonReader::peek() {
  skip_white_space();
  if (at_ >= text_.size()) return std::nullopt;
  return text_[at_];
}

bool JsonReader::at_end() {
  skip_white_space();
  return at_ == text_.size();
}

bool JsonReader::take(char c) {
  // At the end of the text `peek` gives none, which differs from every character, so no separate
  // end check is needed.
  if (peek() != c) return false;
  ++at_;
  return true;
}

bool JsonReader::take_word(std::string_view word) {
  skip_white_space();
  // `substr` cuts itself short near the end, so a truncated "tru" compares unequal instead of
  // being read past.
  if (text_.substr(at_, word.size()) != word) return false;
  at_ += word.size();
  return true;
}

std::optional<bool> JsonReader::read_bool() {
  if (take_word("true")) return true;
  if (take_word("false")) return false;
  return std::nullopt;
}

bool JsonReader::read_null() { return take_word("null"); }

std::optional<char32_t> JsonReader::read_hex4() {
  // The subtraction cannot wrap, because `at_` is at most the text's size.
  if (text_.size() - at_ < 4) return std::nullopt;
  char32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const char c = text_[at_ + i];
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * 16 + digit;
  }
  at_ += 4;
  return value;
}

std::optional<std::string> JsonReader::read_string() {
  if (!take('"')) return std::nullopt;
  std::string out;
  while (at_ < text_.size()) {
    const char c = text_[at_++];
    if (c == '"') return out;
    // The cast matters where `char` is signed: UTF-8 bytes from 0x80 up would be negative there
    // and be refused as control characters.
    if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;  // control characters go escaped
    if (c != '\\') {
      out += c;
      continue;
    }
    if (at_ >= text_.size()) return std::nullopt;
    switch (text_[at_++]) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        auto unit = read_hex4();
        // A low surrogate may only follow a high one, so one that comes first fails here.
        if (!unit || (*unit >= 0xDC00 && *unit <= 0xDFFF)) return std::nullopt;
        char32_t cp = *unit;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          // A character beyond the first plane comes as a pair of escapes; half a pair is no text.
          if (text_.substr(at_, 2) != "\\u") return std::nullopt;
          at_ += 2;
          const auto low = read_hex4();
          if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
          cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
        }
        append_utf8(out, cp);
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<std::string_view> JsonReader::scan_number() {
  skip_white_space();
  const std::size_t begin = at_;
  std::size_t i = at_;
  const std::size_t n = text_.size();
  if (i < n && text_[i] == '-') ++i;
  // A leading zero stands alone: "01" yields "0" and leaves "1" unread, where the caller looks for
  // a comma, a closing bracket or the end.
  if (i < n && text_[i] == '0') {
    ++i;
  } else if (i < n && is_digit(text_[i])) {
    while (i < n && is_digit(text_[i])) ++i;
  } else {
    return std::nullopt;
  }
  if (i < n && text_[i] == '.') {
    ++i;
    if (i >= n || !is_digit(text_[i])) return std::nullopt;
    while (i < n && is_digit(text_[i])) ++i;
  }
  if (i < n && (text_[i] == 'e' || text_[i] == 'E')) {
    ++i;
    if (i < n && (text_[i] == '+' || text_[i] == '-')) ++i;
    if (i >= n || !is_digit(text_[i])) return std::nullopt;
    while (i < n && is_digit(text_[i])) ++i;
  }
  // The cursor moves past the number only once its whole form has passed.
  at_ = i;
  return text_.substr(begin, i - begin);
}

std::optional<double> JsonReader::read_number() {
  const auto number = scan_number();
  if (!number) return std::nullopt;
  // The form can pass and the size still fail: "1e999" is scanned here but gives none, while
  // `skip_value` accepts it.
  return read_decimal(*number);
}

bool JsonReader::skip_value(std::size_t depth) {
  const auto next = peek();
  if (!next) return false;
  switch (*next) {
    case '{':
      // The member's value lies one level deeper than the object. Passing `depth + 1` is what lets
      // `read_object` and `read_array` stop the recursion at the limit.
      return read_object(depth, [&](const std::string&) { return skip_value(depth + 1); });
    case '[':
      return read_array(depth, [&](std::size_t) { return skip_value(depth + 1); });
    case '"':
      return read_string().has_value();
    case 't':
    case 'f':
      return read_bool().has_value();
    case 'n':
      return read_null();
    default:
      // A skipped number is only checked for its form, whatever its size.
      return scan_number().has_value();
  }
}

}  // namespace velquor::settings
