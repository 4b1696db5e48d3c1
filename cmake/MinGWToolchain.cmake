# What both MinGW-w64 toolchain files share; each sets MINGW_TRIPLET and
# CMAKE_SYSTEM_PROCESSOR, then includes this.
set(CMAKE_SYSTEM_NAME Windows)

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
