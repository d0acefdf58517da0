# The Windows window under Wine, on an X server of its own (tests/ui/xvfb_run.sh): the demo
# program and the screenshot checker cross-built, run by window_wine_test.sh.
add_executable(velquor_window_demo window_demo.cpp)
target_link_libraries(velquor_window_demo PRIVATE velquor_ui velquor_warnings)
add_executable(velquor_png_check png_check.cpp)
target_link_libraries(velquor_png_check PRIVATE velquor_imgui velquor_warnings)
# Its own Wine prefix: the suite's shared prefix runs without a display.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  add_test(NAME ui_window_under_wine
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window_wine_test.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
      $<TARGET_FILE:velquor_window_demo> $<TARGET_FILE:velquor_png_check>
      ${CMAKE_CURRENT_BINARY_DIR}/wine-window)
  set_tests_properties(ui_window_under_wine PROPERTIES TIMEOUT 300 RESOURCE_LOCK wine_window
    ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix-window")
endif()

# The folder picker against the system's dialog.
add_executable(velquor_folder_dialog_check folder_dialog_check.cpp)
target_link_libraries(velquor_folder_dialog_check PRIVATE velquor_ui velquor_warnings)
if(CMAKE_CROSSCOMPILING_EMULATOR)
  add_test(NAME ui_folder_dialog_under_wine
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine_window.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
      --timeout 120 -- $<TARGET_FILE:velquor_folder_dialog_check>)
  set_tests_properties(ui_folder_dialog_under_wine PROPERTIES TIMEOUT 300
    RESOURCE_LOCK wine_window ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix-window")
endif()
