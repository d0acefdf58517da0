# fmt for the MinGW build. Debian has no Windows build of the fmt library, so its headers
# (libfmt-dev) are used in header-only mode. They are reached through a folder of their own in the
# build tree: adding /usr/include itself would mix the host's C library headers into the build.
if(NOT TARGET fmt::fmt)
  set(_velquor_fmt_headers /usr/include/fmt)
  if(NOT EXISTS ${_velquor_fmt_headers}/format.h)
    set(fmt_FOUND FALSE)
    if(fmt_FIND_REQUIRED)
      message(FATAL_ERROR "fmt headers not found in ${_velquor_fmt_headers} (install libfmt-dev)")
    endif()
    return()
  endif()
  set(_velquor_fmt_root ${CMAKE_BINARY_DIR}/mingw-deps/fmt-include)
  file(MAKE_DIRECTORY ${_velquor_fmt_root})
  if(NOT EXISTS ${_velquor_fmt_root}/fmt)
    file(CREATE_LINK ${_velquor_fmt_headers} ${_velquor_fmt_root}/fmt SYMBOLIC)
  endif()
  add_library(fmt::fmt INTERFACE IMPORTED GLOBAL)
  set_target_properties(fmt::fmt PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${_velquor_fmt_root}
    INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)
endif()
set(fmt_FOUND TRUE)
