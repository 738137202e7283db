# Cross-building the Windows programs on Debian with mingw-w64 (the POSIX
# thread model, for std::thread). The libraries come from the sysroot and from
# the folders listed in the environment's PKG_CONFIG_LIBDIR
# (scripts/windows-libs.sh builds them); everything is linked statically into
# one file per program.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(FARHAVEN_MINGW x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${FARHAVEN_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FARHAVEN_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${FARHAVEN_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${FARHAVEN_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The libraries' dependencies as well (Libs.private), for static linking.
set(PKG_CONFIG_ARGN --static)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(FARHAVEN_LINK_STATIC ON)

# FARHAVEN_MINGW_PREFIXES: the folders of the cross-built libraries, each with
# include/, lib/ and lib/pkgconfig/.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FARHAVEN_MINGW_PREFIXES)
list(APPEND CMAKE_FIND_ROOT_PATH ${FARHAVEN_MINGW_PREFIXES})
set(pkg_config_dirs /usr/${FARHAVEN_MINGW}/lib/pkgconfig)
foreach(prefix ${FARHAVEN_MINGW_PREFIXES})
  list(APPEND pkg_config_dirs ${prefix}/lib/pkgconfig)
endforeach()
string(REPLACE ";" ":" pkg_config_dirs "${pkg_config_dirs}")
# Only these: no native library is ever found for the Windows programs.
set(ENV{PKG_CONFIG_LIBDIR} "${pkg_config_dirs}")
set(ENV{PKG_CONFIG_PATH} "")
unset(ENV{PKG_CONFIG_SYSROOT_DIR})
