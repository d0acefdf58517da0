/*
 * Pairs each font array with its size without copying; the arrays live as long as the program, so
 * callers must not free them.
 */
#include "ui/embedded_fonts.hpp"

namespace velquor::ui::generated {
extern const unsigned char dejavu_sans[];
extern const std::size_t dejavu_sans_size;
extern const unsigned char dejavu_sans_bold[];
extern const std::size_t dejavu_sans_bold_size;
}  // namespace velquor::ui::generated

namespace velquor::ui {

EmbeddedFont dejavu_sans() { return {generated::dejavu_sans, generated::dejavu_sans_size}; }
EmbeddedFont dejavu_sans_bold() {
  return {generated::dejavu_sans_bold, generated::dejavu_sans_bold_size};
}

}  // namespace velquor::ui
