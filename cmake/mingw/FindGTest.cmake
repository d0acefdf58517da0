# GoogleTest for the MinGW build, compiled from the sources Debian's googletest package installs
# in /usr/src/googletest. Gives the targets GTest::gtest, GTest::gtest_main, GTest::gmock and
# GTest::gmock_main, as the system's packages do on Linux (GoogleTest's own build names most).
if(NOT TARGET GTest::gtest)
  set(_velquor_gtest_source /usr/src/googletest)
  if(NOT EXISTS ${_velquor_gtest_source}/CMakeLists.txt)
    set(GTest_FOUND FALSE)
    if(GTest_FIND_REQUIRED)
      message(FATAL_ERROR "GoogleTest sources not found in ${_velquor_gtest_source} "
                          "(install googletest)")
    endif()
    return()
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${_velquor_gtest_source} ${CMAKE_BINARY_DIR}/mingw-deps/googletest
    EXCLUDE_FROM_ALL)
  foreach(_velquor_lib gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${_velquor_lib})
      add_library(GTest::${_velquor_lib} ALIAS ${_velquor_lib})
    endif()
  endforeach()
endif()
set(GTest_FOUND TRUE)
set(GTEST_FOUND TRUE)
