# Cross-building the Linux programs for 64-bit ARM on Debian with
# g++-aarch64-linux-gnu and the arm64 development packages (dpkg
# --add-architecture arm64; scripts/install-deps.sh arm64). The libraries are
# found through their multiarch folders, /usr/lib/aarch64-linux-gnu and
# /usr/include/aarch64-linux-gnu, with the cross pkg-config.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "")

# Programs (the content generators, farhaven-pack) are the native build's;
# libraries and headers only the target's.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# GCC 12 sees overlapping copies in libstdc++'s "literal" + std::string when
# it inlines more, as in Release builds (GCC bug 105329, a false positive).
set(CMAKE_CXX_FLAGS_INIT -Wno-restrict)

# Under qemu-user for what the build runs of its own (try_run, tests).
find_program(FARHAVEN_QEMU_AARCH64 qemu-aarch64-static)
if(FARHAVEN_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${FARHAVEN_QEMU_AARCH64})
endif()
