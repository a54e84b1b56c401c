# The app in the Windows build: every source of the program's own (the
# preview tool, render/render_main.cpp, is Linux's alone), and Selvary.exe.
# The cross-compile check in make test compiles each of them.

# Host name of the product's web page, shown in the tray's version row.
set(SELVARY_SITE_HOST "selvary.example" CACHE STRING "host name of the product page in the tray menu")

add_library(selvary_app_windows STATIC
  install/settle.cpp
  install/settle_ops.cpp
  commands/command_line.cpp
  commands/command_loop.cpp
  commands/commands.cpp
  commands/listen_alone.cpp
  commands/start_command.cpp
  render/bridge.cpp
  render/cycle_page.cpp
  render/monitor_ops.cpp
  render/page_host.cpp
  render/page_rect.cpp
  render/render_options.cpp
  render/render_trace.cpp
  render/spanned.cpp
  render/ui_wallpaper.cpp
  ui/day_view.cpp
  ui/days.cpp
  ui/no_tray.cpp
  ui/quote_window.cpp
  ui/scan_code.cpp
  ui/tray_menu.cpp
  ui/tray_notice.cpp
  ui/window_page.cpp)
target_include_directories(selvary_app_windows PUBLIC ${CMAKE_SOURCE_DIR}/host)
target_link_libraries(selvary_app_windows PUBLIC selvary_core selvary_platform_windows)
target_compile_options(selvary_app_windows PRIVATE -Wall -Wextra)

# A GUI program (no console); its resources are linked in as objects. The
# entry point is main.cpp's own main, which MinGW's start-up code calls for
# a GUI program too: Windows starts take no command line, so there is no
# wide argument list to read.
add_executable(Selvary WIN32 ${CMAKE_SOURCE_DIR}/host/main.cpp ${CMAKE_SOURCE_DIR}/host/start_windows.cpp)
target_compile_definitions(Selvary PRIVATE SELVARY_SITE_HOST="${SELVARY_SITE_HOST}")
target_link_libraries(Selvary PRIVATE selvary_app_windows selvary_platform_windows selvary_core
                      selvary_resources_windows)
target_compile_options(Selvary PRIVATE -Wall -Wextra)

if(EXISTS ${CMAKE_SOURCE_DIR}/tests/app/windows.cmake)
  include(${CMAKE_SOURCE_DIR}/tests/app/windows.cmake)
endif()
