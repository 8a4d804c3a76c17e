# Cross-builds for 32-bit ARM Linux with hardware floating point (ARMv7: a
# Raspberry Pi 2 or later with a 32-bit system, Debian's armhf) with Debian's
# cross compiler:
#   apt-get install g++-arm-linux-gnueabihf
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake
set(TOLV_TARGET arm-linux-gnueabihf)
set(TOLV_DEBIAN_ARCHITECTURE armhf)
set(TOLV_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
