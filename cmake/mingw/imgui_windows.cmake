# Dear ImGui for the Windows build: Debian's own sources of the version libimgui-dev has (fetched
# into the build folder by scripts/fetch-imgui-windows.sh), compiled here with imgui_stdlib and
# the Win32 and OpenGL 3 backends into the static library velquor_imgui, which also gives
# stb (headers and code) for the PNG loader. VELQUOR_IMGUI_FOUND tells whether it exists.
set(VELQUOR_IMGUI_SOURCE_DIR ${CMAKE_BINARY_DIR}/imgui/src CACHE PATH
  "Dear ImGui's sources for the Windows build")
set(VELQUOR_IMGUI_FOUND FALSE)
if(NOT EXISTS ${VELQUOR_IMGUI_SOURCE_DIR}/imgui.cpp
   OR NOT EXISTS ${VELQUOR_IMGUI_SOURCE_DIR}/backends/imgui_impl_win32.cpp)
  return()
endif()
if(NOT EXISTS /usr/include/stb/stb_image.h)
  message(FATAL_ERROR "stb_image.h not found in /usr/include/stb (install libstb-dev)")
endif()
set(VELQUOR_IMGUI_FOUND TRUE)

set(_imgui ${VELQUOR_IMGUI_SOURCE_DIR})
# stb's headers through a folder of their own, as fmt's (the host's /usr/include stays out), and
# the one file that compiles the code of
# stb_image and stb_image_write (the tests write PNG files), as Debian's libstb has both.
set(_stb_root ${CMAKE_BINARY_DIR}/mingw-deps/stb-include)
file(MAKE_DIRECTORY ${_stb_root})
if(NOT EXISTS ${_stb_root}/stb)
  file(CREATE_LINK /usr/include/stb ${_stb_root}/stb SYMBOLIC)
endif()
set(_stb_code ${CMAKE_BINARY_DIR}/mingw-deps/stb_image.cpp)
file(CONFIGURE OUTPUT ${_stb_code} CONTENT [[
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
]])

add_library(velquor_imgui STATIC ${_imgui}/imgui.cpp ${_imgui}/imgui_draw.cpp
  ${_imgui}/imgui_tables.cpp ${_imgui}/imgui_widgets.cpp ${_imgui}/misc/cpp/imgui_stdlib.cpp
  ${_imgui}/backends/imgui_impl_win32.cpp ${_imgui}/backends/imgui_impl_opengl3.cpp ${_stb_code})
target_include_directories(velquor_imgui SYSTEM PUBLIC ${_imgui} ${_imgui}/backends
  ${_imgui}/misc/cpp ${_stb_root})
# Their code is not ours: built without our warning set.
target_compile_options(velquor_imgui PRIVATE -w)
target_link_libraries(velquor_imgui PUBLIC opengl32 gdi32 imm32 dwmapi)
