#pragma once
// The DejaVu Sans faces compiled into the program (generated at build time from the files of
// the fonts-dejavu-core package).

#include <cstddef>

namespace velquor::ui {

struct EmbeddedFont {
  const unsigned char* bytes;
  std::size_t size;
};

EmbeddedFont dejavu_sans();
EmbeddedFont dejavu_sans_bold();

}  // namespace velquor::ui
