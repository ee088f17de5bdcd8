# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# What CPack works out as it packages, for each kind of package.
set(program ${CPACK_GREET_BUILD_DIR}/greet)
if(CPACK_GENERATOR STREQUAL "DEB")
  # The .deb takes the lintian override, the .tar.gz the notices.
  set(extra debian)
  # The C library is the one piece of others' code in a static greet whose
  # licence asks that its source be at hand: Debian names it in Built-Using.
  # The link map says which libc.a went in.
  # Only dpkg knows the source package; elsewhere the field is left out.
  file(STRINGS ${program}.map libc REGEX "^/[^ (]*/libc\\.a\\(" LIMIT_COUNT 1)
  if(libc AND CPACK_GREET_DPKG_QUERY)
    string(REGEX REPLACE "\\(.*" "" libc "${libc}")
    include(${CMAKE_CURRENT_LIST_DIR}/debian-source.cmake)
    greet_debian_source(${libc} glibc built_using)
    # CPack has no Built-Using field: it follows Source, on a line of its own.
    set(CPACK_DEBIAN_PACKAGE_SOURCE "greet\nBuilt-Using: ${built_using}")
  endif()
  if(CPACK_GREET_CROSSCOMPILING)
    # CPack's own dpkg-shlibdeps looks for the host's libraries. The target's
    # are where Debian's cross toolchain keeps them, and their shlibs name the
    # package with the architecture, which a package's own Depends leaves out.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
    set(scratch ${CPACK_GREET_BUILD_DIR}/shlibdeps)
    file(WRITE ${scratch}/debian/control "Source: greet\n\nPackage: greet\nArchitecture: any\n")
    execute_process(COMMAND dpkg-shlibdeps -O -l${CPACK_GREET_TARGET_LIBRARIES} ${program}
      WORKING_DIRECTORY ${scratch} OUTPUT_VARIABLE substvars ERROR_VARIABLE errors
      OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX REPLACE "^shlibs:Depends=" "" depends "${substvars}")
    string(REGEX REPLACE ":${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}( |,|$)" "\\1" CPACK_DEBIAN_PACKAGE_DEPENDS
      "${depends}")
  endif()
else()
  set(extra notices)
endif()
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${CPACK_GREET_BUILD_DIR};greet;Unspecified;/" "${CPACK_GREET_BUILD_DIR};greet;${extra};/")
