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
