# The Windows build's shape, included by the top-level CMakeLists.txt when
# the target is Windows. The Linux-only parts (GTK, WebKitGTK, the desktop
# stores, packaging, fuzzers) are not added.
enable_language(RC)

# Windows 10 declarations (the program loads anything newer than Windows 7
# by name at run time), wide-character Win32 calls, no min/max macros, and a
# lean windows.h: Winsock comes through its own header (cpp-httplib's), and
# what else a file needs (shellapi.h, shlobj.h) it names itself.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)

# cpp-httplib's header-only form, left here by tools/windows/fetch_httplib.sh.
set(SELVARY_HTTPLIB_DIR ${CMAKE_BINARY_DIR}/httplib CACHE PATH "folder holding cpp-httplib's header-only httplib.h")
if(NOT EXISTS ${SELVARY_HTTPLIB_DIR}/httplib.h)
  message(FATAL_ERROR "No httplib.h in ${SELVARY_HTTPLIB_DIR}: run tools/windows/fetch_httplib.sh ${SELVARY_HTTPLIB_DIR} first (make windows does)")
endif()

add_subdirectory(host/core)
add_subdirectory(host/platform/windows)
add_subdirectory(host/app)
add_subdirectory(tests/host)
add_subdirectory(tests/windows)

# The test programs, one a line, for make test-windows.
get_property(SELVARY_WINDOWS_TEST_LIST GLOBAL PROPERTY SELVARY_WINDOWS_TESTS)
list(JOIN SELVARY_WINDOWS_TEST_LIST "\n" SELVARY_WINDOWS_TEST_LINES)
file(WRITE ${CMAKE_BINARY_DIR}/windows-tests.txt "${SELVARY_WINDOWS_TEST_LINES}\n")
