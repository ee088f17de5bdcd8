# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# greet_debian_source(FILE UPSTREAM VAR): sets VAR to the Debian source
# package and version that FILE, a library or start file of the toolchain,
# was built from, as "UPSTREAM (= VERSION)", and VAR_PACKAGE to the binary
# package that holds FILE. A cross toolchain's libraries are built by another
# source package (cross-toolchain-base, gcc-mingw-w64), which names the
# UPSTREAM source it was built from in its Built-Using: VAR_BUILDER is then
# that source package, as "NAME (= VERSION)".
function(greet_debian_source file upstream var)
  file(REAL_PATH ${file} path)
  execute_process(COMMAND dpkg-query -S ${path} OUTPUT_VARIABLE owner COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCH "^[^:,]+" package "${owner}")
  execute_process(COMMAND dpkg-query -W "-f=\${source:Package} (= \${source:Version}), \${Built-Using}" ${package}
    OUTPUT_VARIABLE sources COMMAND_ERROR_IS_FATAL ANY)
  if(NOT sources MATCHES "(^|, )(${upstream} \\(= [^)]+\\))")
    message(FATAL_ERROR "${file} (${package}) was not built from ${upstream}: ${sources}")
  endif()
  set(${var} "${CMAKE_MATCH_2}" PARENT_SCOPE)
  set(${var}_PACKAGE ${package} PARENT_SCOPE)
  string(REGEX MATCH "^[^,]+" builder "${sources}")
  if(NOT builder MATCHES "^${upstream} ")
    set(${var}_BUILDER "${builder}" PARENT_SCOPE)
  endif()
endfunction()
