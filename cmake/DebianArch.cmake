# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# greet_debian_arch(ARCH): for the Debian architecture ARCH (arm64, s390x, ...),
# sets GREET_GNU_TYPE (the triplet of its cross tools and libraries),
# GREET_GNU_CPU, and GREET_EMULATOR, the qemu-user command that runs its
# programs here, with -L for the loader and C library of a dynamic one.
function(greet_debian_arch arch)
  foreach(field GNU_TYPE GNU_CPU)
    execute_process(COMMAND dpkg-architecture -a${arch} -qDEB_HOST_${field}
      OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
    set(GREET_${field} ${value} PARENT_SCOPE)
    set(${field} ${value})
  endforeach()
  # qemu names two processors otherwise than GNU does.
  string(REGEX REPLACE "^i.86$" "i386" qemu ${GNU_CPU})
  string(REPLACE "powerpc64le" "ppc64le" qemu ${qemu})
  set(GREET_EMULATOR qemu-${qemu}-static -L /usr/${GNU_TYPE} PARENT_SCOPE)
endfunction()
