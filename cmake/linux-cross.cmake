# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Cross-builds greet for the Debian architecture that GREET_ARCH names
# (a row of cmake/architectures.txt) with Debian's cross compiler
# (g++-<triplet>), and runs what it builds under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GREET_ARCH)
include(${CMAKE_CURRENT_LIST_DIR}/DebianArch.cmake)
greet_debian_arch(${GREET_ARCH})
set(CMAKE_SYSTEM_PROCESSOR ${GREET_GNU_CPU})
set(CMAKE_LIBRARY_ARCHITECTURE ${GREET_GNU_TYPE})
set(CMAKE_C_COMPILER ${GREET_GNU_TYPE}-gcc)
set(CMAKE_CXX_COMPILER ${GREET_GNU_TYPE}-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR ${GREET_EMULATOR})
set(CMAKE_FIND_ROOT_PATH /usr/${GREET_GNU_TYPE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A static greet holds its C library: it links the one the archive gives its
# architecture now, in a sysroot that tools/libc-sysroot makes once in the
# build folder, and neither the headers nor the files of the cross
# toolchain's own copy, which lags behind glibc's security updates. Only the
# compiler's own headers and libraries come from the toolchain.
if(GREET_STATIC_PIE STREQUAL "yes")
  if(NOT GREET_SYSROOT)
    set(GREET_SYSROOT ${CMAKE_BINARY_DIR}/sysroot)
  endif()
  list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GREET_SYSROOT)
  if(NOT EXISTS ${GREET_SYSROOT}/var/lib/dpkg/status)
    execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../tools/libc-sysroot ${GREET_ARCH} ${GREET_SYSROOT}
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
  set(CMAKE_SYSROOT ${GREET_SYSROOT})
  set(CMAKE_FIND_ROOT_PATH ${GREET_SYSROOT})
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} --sysroot=${GREET_SYSROOT} -print-multiarch
    OUTPUT_VARIABLE multiarch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  # The compiler's header folders in its order, but the cross C library's,
  # which it searches before the sysroot's.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} --sysroot=${GREET_SYSROOT} -x c++ -E -v /dev/null
    OUTPUT_QUIET ERROR_VARIABLE out COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE ".*#include <...> search starts here:\n(.*)End of search list\\..*" "\\1" out "${out}")
  string(REGEX REPLACE "(^|\n) " "\\1" out "${out}")
  string(REGEX MATCHALL "[^\n]+" dirs "${out}")
  set(CMAKE_CXX_FLAGS_INIT -nostdinc)
  foreach(dir IN LISTS dirs)
    cmake_path(NORMAL_PATH dir)
    if(NOT dir MATCHES "^/usr/${GREET_GNU_TYPE}/include/?$")
      string(APPEND CMAKE_CXX_FLAGS_INIT " -isystem \"${dir}\"")
    endif()
  endforeach()
  set(lib ${GREET_SYSROOT}/usr/lib/${multiarch})
  set(CMAKE_EXE_LINKER_FLAGS_INIT "\"-B${lib}/\" \"-L${lib}\"")
endif()
