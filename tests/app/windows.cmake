# The app's unit tests in the Windows build, as far as the code they drive
# is neutral: included from host/app/windows.cmake. The others still test
# code that reaches GLib, GTK or POSIX (autostart, menu entry, render
# options, process, folder trust, spanned), Linux's own rules (install
# kind), or the window, which Windows does not have yet (no_tray).
include(${CMAKE_SOURCE_DIR}/cmake/googletest_windows.cmake)

add_executable(selvary-app-tests
  ${CMAKE_CURRENT_LIST_DIR}/settle_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tray_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_line_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/days_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scan_code_test.cpp)
target_link_libraries(selvary-app-tests PRIVATE selvary_app_windows selvary_platform_windows GTest::gtest_main)
selvary_windows_test(selvary-app-tests)
