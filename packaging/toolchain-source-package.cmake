# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# greet_dpkg_root(FILE VAR): VAR is the root whose dpkg records FILE, a real
# path: the nearest folder above it that has var/lib/dpkg, "/" for the
# machine's own files, a sysroot of tools/libc-sysroot for its C library;
# VAR_PATH is FILE as that dpkg names it.
function(greet_dpkg_root file var)
  set(root ${file})
  while(NOT root STREQUAL "/")
    cmake_path(GET root PARENT_PATH root)
    if(EXISTS ${root}/var/lib/dpkg/status)
      break()
    endif()
  endwhile()
  string(LENGTH "${root}" length)
  if(root STREQUAL "/")
    set(length 0)
  endif()
  string(SUBSTRING "${file}" ${length} -1 path)
  set(${var} ${root} PARENT_SCOPE)
  set(${var}_PATH ${path} PARENT_SCOPE)
endfunction()

# greet_debian_source(FILE UPSTREAM VAR): sets VAR to the Debian source
# package and version that FILE, a library or start file of the toolchain,
# was built from, as "UPSTREAM (= VERSION)", and VAR_PACKAGE to the binary
# package that holds FILE. A cross toolchain's libraries are built by another
# source package (cross-toolchain-base, gcc-mingw-w64), which names the
# UPSTREAM source it was built from in its Built-Using: VAR_BUILDER is then
# that source package, as "NAME (= VERSION)". VAR_ROOT is the root whose
# dpkg records it (greet_dpkg_root).
function(greet_debian_source file upstream var)
  file(REAL_PATH ${file} path)
  greet_dpkg_root(${path} root)
  set(dpkg dpkg-query --admindir=${root}/var/lib/dpkg)
  execute_process(COMMAND ${dpkg} -S ${root_PATH} OUTPUT_VARIABLE owner COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCH "^[^:,]+" package "${owner}")
  execute_process(COMMAND ${dpkg} -W "-f=\${source:Package} (= \${source:Version}), \${Built-Using}" ${package}
    OUTPUT_VARIABLE sources COMMAND_ERROR_IS_FATAL ANY)
  if(NOT sources MATCHES "(^|, )(${upstream} \\(= [^)]+\\))")
    message(FATAL_ERROR "${file} (${package}) was not built from ${upstream}: ${sources}")
  endif()
  set(${var} "${CMAKE_MATCH_2}" PARENT_SCOPE)
  set(${var}_PACKAGE ${package} PARENT_SCOPE)
  set(${var}_ROOT ${root} PARENT_SCOPE)
  string(REGEX MATCH "^[^,]+" builder "${sources}")
  if(builder MATCHES "^${upstream} ")
    set(builder "")
  endif()
  set(${var}_BUILDER "${builder}" PARENT_SCOPE)
endfunction()
