# The Windows window under Wine, on an X server of its own (tests/ui/xvfb_run.sh): the demo
# program and the screenshot checker cross-built, run by window_wine_test.sh.
add_executable(velquor_window_demo window_demo.cpp)
target_link_libraries(velquor_window_demo PRIVATE velquor_ui velquor_warnings)
add_executable(velquor_png_check png_check.cpp)
target_link_libraries(velquor_png_check PRIVATE velquor_imgui velquor_warnings)
