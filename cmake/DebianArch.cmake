# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# The Debian architectures of cmake/architectures.txt, read by
# tools/architectures into GREET_DEBIAN_ARCHES (their names) and, for each,
# GREET_ARCH_<name> (its row's other columns, in the table's order). A table,
# not dpkg-architecture: what a preset targets must not change with the
# DEB_HOST_* variables that a package build leaves in the environment.
execute_process(COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/../tools/architectures OUTPUT_VARIABLE rows
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" rows "${rows}")
set(GREET_DEBIAN_ARCHES)
foreach(row IN LISTS rows)
  string(REPLACE " " ";" fields "${row}")
  list(POP_FRONT fields name)
  list(APPEND GREET_DEBIAN_ARCHES ${name})
  set(GREET_ARCH_${name} ${fields})
endforeach()

# greet_debian_arch(ARCH): for the Debian architecture ARCH (arm64, s390x, ...),
# sets GREET_GNU_TYPE (the triplet of its cross tools and libraries),
# GREET_GNU_CPU, GREET_QEMU (the qemu-user program that runs its programs
# here), GREET_EMULATOR (that program with -L for the loader and C library
# of a dynamic one) and GREET_STATIC_PIE (yes where Debian 12's toolchain
# links a static PIE for it, no elsewhere).
function(greet_debian_arch arch)
  if(NOT arch IN_LIST GREET_DEBIAN_ARCHES)
    list(JOIN GREET_DEBIAN_ARCHES ", " known)
    message(FATAL_ERROR "'${arch}' is not a Debian architecture greet knows: ${known}")
  endif()
  list(GET GREET_ARCH_${arch} 0 type)
  list(GET GREET_ARCH_${arch} 1 cpu)
  list(GET GREET_ARCH_${arch} 2 qemu)
  list(GET GREET_ARCH_${arch} 3 static_pie)
  set(GREET_GNU_TYPE ${type} PARENT_SCOPE)
  set(GREET_GNU_CPU ${cpu} PARENT_SCOPE)
  set(GREET_QEMU qemu-${qemu}-static PARENT_SCOPE)
  set(GREET_EMULATOR qemu-${qemu}-static -L /usr/${type} PARENT_SCOPE)
  set(GREET_STATIC_PIE ${static_pie} PARENT_SCOPE)
endfunction()

# greet_native_arch(VAR): the Debian name of the architecture being built for.
function(greet_native_arch var)
  foreach(arch IN LISTS GREET_DEBIAN_ARCHES)
    list(GET GREET_ARCH_${arch} 1 cpu)
    if(cpu STREQUAL CMAKE_SYSTEM_PROCESSOR)
      set(${var} ${arch} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${var} ${CMAKE_SYSTEM_PROCESSOR} PARENT_SCOPE)
endfunction()
