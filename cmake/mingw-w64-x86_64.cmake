# Cross build for 64-bit Windows with Debian's MinGW-w64 (the POSIX-threads compilers, which
# std::thread and std::mutex need). Everything is linked statically, so the programs need no
# runtime DLL beside them; the tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries and headers come from the MinGW tree only; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Debian ships fmt and GoogleTest for Linux only: these find modules build them for Windows
# from what the Debian packages install (fmt's headers, GoogleTest's sources).
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/mingw)

# ctest runs the test programs, and gtest_discover_tests lists their tests, through Wine.
# Debian's wine64 package puts the loader in /usr/lib/wine; the wine package adds a wrapper.
find_program(VELQUOR_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VELQUOR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELQUOR_WINE})
endif()
