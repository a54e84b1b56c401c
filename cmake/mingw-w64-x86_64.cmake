# Cross-compiling for 64-bit Windows with Debian's MinGW-w64.
#
# The POSIX-thread variant of the compilers: GCC 12's win32-thread variant has
# no std::thread or std::mutex. The runtime (libstdc++, libgcc, winpthread) is
# linked statically, so the program needs no DLL beyond Windows' own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_ASM_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)
set(CMAKE_AR ${MINGW_TRIPLET}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${MINGW_TRIPLET}-ranlib CACHE FILEPATH "")

# Libraries and headers only from the cross toolchain's own root; programs
# (python3, cmake's helpers) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A static runtime everywhere. The wide entry point (-municode: wWinMain or
# wmain) is a link option of the programs that have one: GoogleTest's main
# and the compiler's own checks have a narrow main, and CMake hands the
# compile flags to every link too. Wide Win32 calls come from UNICODE,
# defined for all sources by the build.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
# The GUI subsystem (-mwindows) comes with add_executable(... WIN32 ...).

# Tests built for Windows run under Wine on this machine.
find_program(SELVARY_WINE NAMES wine)
if(SELVARY_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SELVARY_WINE})
endif()
