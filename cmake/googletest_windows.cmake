# GoogleTest for the Windows build, compiled with MinGW-w64 from Debian's
# sources (the googletest package's /usr/src/googletest), and the way a test
# program is handed to CTest there: one test per program, run through the
# cross-compiling emulator (Wine). Listing the cases would run Wine at build
# time, in whatever Wine prefix the build happens to see.
include_guard(GLOBAL)

set(SELVARY_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian: googletest)")
if(NOT EXISTS ${SELVARY_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${SELVARY_GOOGLETEST_SOURCE}: install Debian's googletest")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${SELVARY_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Every Windows test program, so `make test-windows` can build each one
# apart and tell which do not build yet; none is part of `make windows`.
set_property(GLOBAL PROPERTY SELVARY_WINDOWS_TESTS "")

function(selvary_windows_test name)
  set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  set_property(GLOBAL APPEND PROPERTY SELVARY_WINDOWS_TESTS ${name})
endfunction()
