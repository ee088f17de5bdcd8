# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# What the legs of the suite are made of.
include(ExternalProject)
include(GoogleTest)
include(${PROJECT_SOURCE_DIR}/cmake/DebianArch.cmake)

# greet_require(VAR PROGRAM PACKAGE): finds PROGRAM for the leg being
# configured, or stops with one line that says what to install.
function(greet_require var program package)
  find_program(${var} ${program})
  if(NOT ${var})
    message(FATAL_ERROR "${leg} needs ${program} (Debian package ${package})")
  endif()
endfunction()

# greet_case_table(NAME PROGRAM [WINDOWS] [DYNAMIC] [LAUNCHER command...]):
# the table of greet_test.cpp against PROGRAM (DYNAMIC: linked against the
# shared C library), started from Linux, through the launcher if one is
# given; tests named NAME.<case>.
function(greet_case_table name program)
  cmake_parse_arguments(PARSE_ARGV 2 arg "WINDOWS;DYNAMIC" "" "LAUNCHER;PROPERTIES")
  list(JOIN arg_LAUNCHER "\",\"" launcher)
  if(launcher)
    set(launcher "\"${launcher}\"")
  endif()
  add_executable(${name}_test ${PROJECT_SOURCE_DIR}/tests/greet_test.cpp)
  target_link_libraries(${name}_test PRIVATE greet_child GTest::gtest_main)
  target_compile_definitions(${name}_test PRIVATE
    GREET_PROGRAM="${program}" GREET_LAUNCHER=${launcher}
    GREET_WINDOWS=$<BOOL:${arg_WINDOWS}> GREET_DYNAMIC=$<BOOL:${arg_DYNAMIC}>)
  gtest_discover_tests(${name}_test TEST_PREFIX ${name}. NO_PRETTY_VALUES
    PROPERTIES TIMEOUT 180 ${arg_PROPERTIES})
endfunction()

# What starts a configure of a build tree other than the native one: the
# packager's flags are for the native greet, not for these.
set(greet_without_flags ${CMAKE_COMMAND} -E env --unset=CFLAGS --unset=CXXFLAGS --unset=CPPFLAGS --unset=LDFLAGS)

# greet_tree(NAME PRESET PROGRAM [-DVAR=VALUE...]): greet built with PRESET,
# as a user builds it, in ${CMAKE_BINARY_DIR}/NAME, by the target greet_NAME.
function(greet_tree name preset program)
  ExternalProject_Add(greet_${name}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/${name}
    CONFIGURE_COMMAND ${greet_without_flags} ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR> --preset ${preset}
      -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR} ${ARGN}
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${CMAKE_BINARY_DIR}/${name}/${program}
    INSTALL_COMMAND "")
endfunction()
# greet_hardening(NAME PROGRAM ARCH COMPILE_COMMANDS): the hardening checks of
# an ELF greet for the Debian architecture ARCH.
function(greet_hardening name program arch commands)
  if(GREET_TEST_HARDENING)
    add_test(NAME ${name}.hardening COMMAND sh ${PROJECT_SOURCE_DIR}/tests/check-elf.sh ${program} ${arch} ${commands})
  endif()
endfunction()
