# What the two ARM toolchain files share: Debian's cross compiler for
# TOLV_TARGET, and qemu-user (where installed) to run what is built, so that
# the tests of a cross build run on the build machine.
set(CMAKE_SYSTEM_NAME Linux)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR ${TOLV_TARGET})
set(CMAKE_CXX_COMPILER ${TOLV_TARGET}-g++)
# Debian's multiarch layout keeps the target's libraries (libgtest-dev:arm64,
# for one) in /usr/lib/${TOLV_TARGET}, where CMake looks for them by the
# compiler's library architecture; the host's own are never searched.
# Programs found, such as Python for the end-to-end tests, are the host's.

# The Debian package's architecture (cpack -G DEB), which cpack would
# otherwise take from the build machine.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${TOLV_DEBIAN_ARCHITECTURE})

# qemu-user runs the target's programs here: the tests, and the listing of
# the unit tests when they are built.  They are linked statically (tolv by
# default, the tests always in a cross build), so it needs no copy of the
# target's libraries.
find_program(TOLV_QEMU_PROGRAM ${TOLV_QEMU})
if(TOLV_QEMU_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TOLV_QEMU_PROGRAM})
endif()
