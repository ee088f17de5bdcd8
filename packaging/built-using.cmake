# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Run once greet is linked: writes OUTPUT, the .deb's Built-Using (read by
# debian/rules): the glibc source, as "glibc (= VERSION)", of the libc.a that
# the link took (LINKED, written from the link map by cmake/linked.cmake);
# nothing where greet is dynamic, or where dpkg does not know the library.
# usage: cmake -DLINKED=... -DOUTPUT=... -DDPKG_QUERY=... -P built-using.cmake
set(built_using "")
file(STRINGS ${LINKED} libc REGEX "/libc\\.a$" LIMIT_COUNT 1)
if(libc AND DPKG_QUERY)
  include(${CMAKE_CURRENT_LIST_DIR}/debian-source.cmake)
  greet_debian_source(${libc} glibc built_using)
endif()
file(WRITE ${OUTPUT} "${built_using}")
