# Cross build for 32-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-i686):
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
# Only the programs are built; the tests run them under wine from Linux.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime goes into each .exe, so that it runs with no DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(BUILD_TESTING OFF CACHE BOOL "The tests run on the build machine, not in this build")

# Without a build type the programs are built for release and stripped: the
# debug information of RelWithDebInfo would be most of each .exe.
set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type; Release unless given")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT -s)
