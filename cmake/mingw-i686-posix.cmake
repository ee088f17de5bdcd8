# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# As mingw-i686.cmake, with the compilers of MinGW-w64's posix thread model,
# whose std::mutex GoogleTest needs. greet.exe itself is built without it.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
