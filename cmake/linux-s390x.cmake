# Cross build for big-endian s390x Linux with Debian's g++-s390x-linux-gnu,
# the tests run under qemu-user against the toolchain's own C library root:
#   cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/linux-s390x.cmake \
#     -DGTest_DIR=<a GoogleTest built with this file>/lib/cmake/GTest
# Debian has no s390x GoogleTest beside an amd64 system, so the tests need one
# built from /usr/src/googletest (package googletest) with this file.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CROSS_TRIPLET s390x-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/${CROSS_TRIPLET})
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L /usr/${CROSS_TRIPLET})
include(${CMAKE_CURRENT_LIST_DIR}/LinuxCrossToolchain.cmake)
