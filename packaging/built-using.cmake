# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Run once greet is linked: writes OUTPUT, the .deb's Built-Using (read by
# debian/rules): the glibc source, as "glibc (= VERSION)", of the libc.a that
# the link map MAP shows the link took; nothing where greet is dynamic, or
# where dpkg does not know the library.
# usage: cmake -DMAP=... -DOUTPUT=... -DDPKG_QUERY=... -P built-using.cmake
# (The map's one libc.a line, as the notices read it; once the link's record
# of what it took is written in one place, this reads that record instead.)
set(built_using "")
file(STRINGS ${MAP} libc REGEX "^/[^ (]*/libc\\.a\\(" LIMIT_COUNT 1)
if(libc AND DPKG_QUERY)
  string(REGEX REPLACE "\\(.*" "" libc "${libc}")
  include(${CMAKE_CURRENT_LIST_DIR}/debian-source.cmake)
  greet_debian_source(${libc} glibc built_using)
endif()
file(WRITE ${OUTPUT} "${built_using}")
