# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Warnings and the platform's standard hardening, applied to one target at a time.

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  message(FATAL_ERROR "greet builds with GCC or Clang (for Windows, MinGW-w64's GCC), not ${CMAKE_CXX_COMPILER_ID}")
endif()

# Fortification works only in optimised code. A packager's build type (such
# as None) brings its own flags: say so when they leave it without effect.
if(CMAKE_BUILD_TYPE)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  string(REGEX MATCHALL "(^| )-O[^ ]*" levels "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
  list(POP_BACK levels level)
  if(NOT level OR level MATCHES "-O0$")
    message(NOTICE "greet: the flags of build type ${CMAKE_BUILD_TYPE} do not optimise, so _FORTIFY_SOURCE has no effect")
  endif()
endif()

# With debug information, the build's paths are in greet's, unless mapped to
# . here. A distribution's build leaves this off where its own tooling maps
# the paths, or collects the sources by them (find-debuginfo).
option(GREET_PREFIX_MAP "Map the source and build folders to . in the files built" OFF)

# greet_harden(TARGET [DYNAMIC]): links as GREET_STATIC_PIE says (StaticPie.cmake),
# or, with DYNAMIC, against the shared C library.
function(greet_harden target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "DYNAMIC" "" "")
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wconversion -Wformat=2 -Werror=format-security -Werror=date-time
    -fstack-protector-strong)
  if(GREET_PREFIX_MAP)
    # (The later map wins where the build folder is inside the source folder.)
    target_compile_options(${target} PRIVATE
      -ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
  endif()
  target_compile_definitions(${target} PRIVATE _GLIBCXX_ASSERTIONS)
  # On the link line too: there GCC adds the protector's runtime where the
  # C library has none (MinGW-w64's libssp, which holds fortify's checks too).
  target_link_options(${target} PRIVATE -fstack-protector-strong)
  if(WIN32)
    # MinGW-w64's headers know fortify levels 1 and 2 only. Windows probes
    # every page of a large stack frame by its ABI, and has no CET for 32-bit
    # programs, so neither stack clash protection nor -fcf-protection adds to it.
    set(fortify 2)
    # -static takes what greet.exe uses of the toolchain's runtime (libgcc,
    # and libssp when code needs the protector's or fortify's) into it,
    # so that it needs no DLL beyond those of Windows itself. --no-seh holds
    # because nothing linked in registers a structured exception handler; the
    # tests check the image for one. The header's time stamp would be the
    # time of the link: it is left at 0, as reproducible builds need.
    target_link_options(${target} PRIVATE
      -static -Wl,--dynamicbase,--nxcompat,--enable-reloc-section,--no-seh,--tsaware,--no-insert-timestamp)
  else()
    set(fortify 3)
    # greet throws nothing. Built without exceptions, no function refers to
    # an unwinder's personality routine, as each would on 32-bit Arm (EHABI):
    # a dynamic greet there needs the C library alone, and holds nothing of
    # libgcc's unwinder (whose libgcc_eh.a copies with an unfortified memcpy).
    target_compile_options(${target} PRIVATE -fstack-clash-protection -fno-exceptions)
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
      target_compile_options(${target} PRIVATE -fcf-protection=full)
    endif()
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    # A static PIE skips the dynamic loader's work at every start, and still
    # loads at a random address.
    if(GREET_STATIC_PIE AND NOT arg_DYNAMIC)
      target_link_options(${target} PRIVATE -static-pie)
    else()
      target_link_options(${target} PRIVATE -pie -Wl,--as-needed,--no-copy-dt-needed-entries)
    endif()
    target_link_options(${target} PRIVATE -Wl,-z,relro,-z,now,-z,noexecstack)
  endif()
  # Fortification needs the optimiser; a Debug build would only warn about it.
  # A toolchain may define a level of its own first.
  target_compile_options(${target} PRIVATE
    "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${fortify}>")
endfunction()
