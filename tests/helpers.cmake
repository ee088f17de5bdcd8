# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# What the legs of the suite are made of.
include(ExternalProject)
include(GoogleTest)
include(${PROJECT_SOURCE_DIR}/cmake/DebianArch.cmake)

# What the build looks for, and the Debian packages it is in: the list that
# tools/install-deps installs.
execute_process(COMMAND sh ${PROJECT_SOURCE_DIR}/tools/install-deps --programs
  OUTPUT_VARIABLE greet_programs COMMAND_ERROR_IS_FATAL ANY)
string(STRIP "${greet_programs}" greet_programs)
string(REPLACE "\n" ";" greet_programs "${greet_programs}")

# greet_require(VAR PROGRAM): finds PROGRAM for the leg being configured, or
# stops with one line that says what to install.
function(greet_require var program)
  set(packages)
  foreach(line IN LISTS greet_programs)
    string(REPLACE " " ";" pair "${line}")
    list(GET pair 1 found)
    if(found STREQUAL program)
      list(GET pair 0 package)
      list(APPEND packages ${package})
    endif()
  endforeach()
  if(NOT packages)
    message(FATAL_ERROR "${leg} looks for ${program}, which no package of tools/packages.txt holds: "
      "tools/install-deps would not install it")
  endif()
  find_program(${var} ${program})
  if(NOT ${var})
    list(JOIN packages " and " packages)
    message(FATAL_ERROR "${leg} needs ${program} (Debian package ${packages})")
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
# greet_elf_checks(NAME PROGRAM ARCH static|dynamic|default COMPILE_COMMANDS):
# the hardening of an ELF greet for the Debian architecture ARCH, linked as
# a static or dynamic PIE (default: as the architecture's row says), by
# check-elf.sh and by checksec; and a copy of it with an executable stack,
# which both must reject.
function(greet_elf_checks name program arch link commands)
  if(GREET_TEST_HARDENING)
    add_test(NAME ${name}.hardening COMMAND sh ${PROJECT_SOURCE_DIR}/tests/check-elf.sh ${program} ${arch} ${link} ${commands})
    add_test(NAME ${name}.checksec COMMAND sh ${PROJECT_SOURCE_DIR}/tests/checksec.sh ${program})
    add_test(NAME ${name}.hardening.rejects_executable_stack
      COMMAND sh ${PROJECT_SOURCE_DIR}/tests/executable-stack.sh ${test_tmp}/${name}.execstack
      ${program} ${arch} ${link} ${commands})
  endif()
endfunction()
