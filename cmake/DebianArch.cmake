# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# greet_debian_arch(ARCH): for the Debian architecture ARCH (arm64, s390x, ...),
# sets GREET_GNU_TYPE (the triplet of its cross tools and libraries),
# GREET_GNU_CPU, and GREET_EMULATOR, the qemu-user command that runs its
# programs here, with -L for the loader and C library of a dynamic one.
# A table, not dpkg-architecture: what a preset targets must not change with
# the DEB_HOST_* variables that a package build leaves in the environment.
set(GREET_DEBIAN_ARCHES
  # Debian  GNU triplet               GNU CPU      qemu
  amd64     x86_64-linux-gnu          x86_64       x86_64
  arm64     aarch64-linux-gnu         aarch64      aarch64
  armel     arm-linux-gnueabi         arm          arm
  armhf     arm-linux-gnueabihf       arm          arm
  i386      i686-linux-gnu            i686         i386
  mips64el  mips64el-linux-gnuabi64   mips64el     mips64el
  mipsel    mipsel-linux-gnu          mipsel       mipsel
  ppc64el   powerpc64le-linux-gnu     powerpc64le  ppc64le
  riscv64   riscv64-linux-gnu         riscv64      riscv64
  s390x     s390x-linux-gnu           s390x        s390x)

function(greet_debian_arch arch)
  list(FIND GREET_DEBIAN_ARCHES ${arch} at)
  math(EXPR known "${at} % 4")
  if(at LESS 0 OR NOT known EQUAL 0)
    message(FATAL_ERROR "'${arch}' is not a Debian architecture greet knows: amd64, arm64, armel, armhf, "
      "i386, mips64el, mipsel, ppc64el, riscv64, s390x")
  endif()
  math(EXPR at "${at} + 1")
  list(SUBLIST GREET_DEBIAN_ARCHES ${at} 3 fields)
  list(GET fields 0 type)
  list(GET fields 1 cpu)
  list(GET fields 2 qemu)
  set(GREET_GNU_TYPE ${type} PARENT_SCOPE)
  set(GREET_GNU_CPU ${cpu} PARENT_SCOPE)
  set(GREET_EMULATOR qemu-${qemu}-static -L /usr/${type} PARENT_SCOPE)
endfunction()

# greet_native_arch(VAR): the Debian name of the architecture being built for.
function(greet_native_arch var)
  list(LENGTH GREET_DEBIAN_ARCHES fields)
  math(EXPR last "${fields} - 4")
  foreach(at RANGE 0 ${last} 4)
    math(EXPR cpu "${at} + 2")
    list(GET GREET_DEBIAN_ARCHES ${cpu} cpu)
    if(cpu STREQUAL CMAKE_SYSTEM_PROCESSOR)
      list(GET GREET_DEBIAN_ARCHES ${at} arch)
      set(${var} ${arch} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${var} ${CMAKE_SYSTEM_PROCESSOR} PARENT_SCOPE)
endfunction()
