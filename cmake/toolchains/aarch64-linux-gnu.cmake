# Cross-builds for 64-bit ARM Linux (a Raspberry Pi 3, 4 or 5 with a 64-bit
# system, Debian's arm64) with Debian's cross compiler:
#   apt-get install g++-aarch64-linux-gnu
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
set(TOLV_TARGET aarch64-linux-gnu)
set(TOLV_DEBIAN_ARCHITECTURE arm64)
set(TOLV_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
