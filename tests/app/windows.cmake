# The Windows program under Wine and Xvfb against the Windows synthetic game, in the Wine prefix
# of the window tests (the suite's shared prefix runs without a display).
# (The worker fixture it shares with the tests includes GoogleTest, which Linux has system-wide.)
add_executable(velquor_editor_with_game editor_with_game_windows.cpp editor_with_game_common.cpp)
target_include_directories(velquor_editor_with_game PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(velquor_editor_with_game PRIVATE velquor_save_builder
  velquor_staff_club_builder velquor_fixture_steer velquor_synthetic_game velquor_best_xi GTest::gtest
  velquor_warnings)
if(CMAKE_CROSSCOMPILING_EMULATOR)
  add_test(NAME app_editor_under_wine
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/editor_wine_test.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
      $<TARGET_FILE:velquor-editor> $<TARGET_FILE:velquor_editor_with_game>
      $<TARGET_FILE:velquor_png_check> ${CMAKE_CURRENT_BINARY_DIR}/wine)
  set_tests_properties(app_editor_under_wine PROPERTIES TIMEOUT 300 RESOURCE_LOCK wine_window
    ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix-window")
endif()

find_program(VELQUOR_MINGW_OBJDUMP x86_64-w64-mingw32-objdump)
if(VELQUOR_MINGW_OBJDUMP)
  add_test(NAME app_editor_needs_only_system_dlls
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/system_dlls_test.sh ${VELQUOR_MINGW_OBJDUMP}
      $<TARGET_FILE:velquor-editor>)
endif()
