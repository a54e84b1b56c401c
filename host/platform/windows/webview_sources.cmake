# The web view on WebView2: its sources, for the Windows platform library
# (and the web view's own test build) to list. Links ole32 and user32.
set(SELVARY_WEBVIEW2_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/webview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/webview_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/webview_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/webview2/environment_options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/webview2/loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/webview2/wide.cpp)
