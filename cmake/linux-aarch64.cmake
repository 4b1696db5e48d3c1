# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu, against
# the arm64 libraries of a multiarch system (libc6, libstdc++6 and
# libgtest-dev for arm64), the tests run under qemu-user:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/linux-aarch64.cmake
# The loader and the gconv modules are the multiarch ones under /, so qemu
# needs no root of its own.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CROSS_TRIPLET aarch64-linux-gnu)
set(CMAKE_LIBRARY_ARCHITECTURE ${CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH /usr/${CROSS_TRIPLET} /)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/LinuxCrossToolchain.cmake)
