#pragma once
// The read-only labelled rows of the profile pages: the label cell, then the value on one line
// cut with an ellipsis and shown whole as hover text, or wrapped in a block.

#include <cstdint>
#include <string>
#include <string_view>

namespace velquor::editors_ui {

void value_row(std::string_view label, std::string value);
void value_row_text(std::string_view label, std::string_view value);
void value_row_u8(std::string_view label, std::uint8_t value);
void value_row_u16(std::string_view label, std::uint16_t value);
void value_row_u32(std::string_view label, std::uint32_t value);
// Wrapped at the width left after the label cell, never wider than 320 points.
void wrapped_value_row(std::string_view label, std::string value);

}  // namespace velquor::editors_ui
