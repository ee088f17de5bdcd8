# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# What the legs of the suite are made of.
include(ExternalProject)
include(GoogleTest)
include(${PROJECT_SOURCE_DIR}/cmake/DebianArch.cmake)

# What the build looks for, and the Debian packages it is in: the list that
# tools/install-deps installs.
execute_process(COMMAND sh ${PROJECT_SOURCE_DIR}/tools/packages --programs
  OUTPUT_VARIABLE greet_programs COMMAND_ERROR_IS_FATAL ANY)
string(STRIP "${greet_programs}" greet_programs)
string(REPLACE "\n" ";" greet_programs "${greet_programs}")

# greet_sbom_validator(): sets SBOM_MODULES, where CycloneDX's library, which
# the SBOM is validated with, is installed (by tools/install-deps, in the
# source), and finds node.
macro(greet_sbom_validator)
  greet_require(NODE node)
  set(GREET_SBOM_MODULES ${PROJECT_SOURCE_DIR}/tools/sbom/node_modules CACHE PATH
    "The node_modules folder that holds CycloneDX's library")
  set(SBOM_MODULES ${GREET_SBOM_MODULES})
  if(NOT EXISTS ${SBOM_MODULES}/@cyclonedx/cyclonedx-library)
    message(SEND_ERROR "${leg} validates the SBOM with CycloneDX's library: tools/install-deps installs it "
      "in ${SBOM_MODULES}")
  endif()
endmacro()

# greet_require(VAR PROGRAM): finds PROGRAM (a name, or a path) for the leg
# being configured, or says in one line what to install; configure goes on,
# so that each program missing is named, and then stops.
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
  find_program(${var} ${program})
  if(NOT packages)
    # Where it is installed, dpkg knows its package.
    set(owner)
    if(${var})
      file(REAL_PATH ${${var}} path)
      execute_process(COMMAND dpkg-query -S ${path} OUTPUT_VARIABLE owner ERROR_QUIET)
      string(REGEX REPLACE "^([^ ]+): .*" " (here it is in \\1)" owner "${owner}")
    endif()
    message(FATAL_ERROR "${leg} looks for ${program}, which no package of tools/packages.txt holds${owner}: "
      "tools/install-deps would not install it")
  endif()
  if(NOT ${var})
    list(JOIN packages " and " packages)
    message(SEND_ERROR "${leg} needs ${program} (Debian package ${packages})")
  endif()
endfunction()

# greet_target(VAR PROGRAM [WINDOWS] [DYNAMIC] [EMULATED] [LAUNCHER command...]):
# the arguments that point greet_test.cpp at PROGRAM (DYNAMIC: linked
# against the shared C library; WINDOWS: a Windows program; EMULATED: the
# launcher is an emulator), started through the launcher if one is given.
function(greet_target var program)
  cmake_parse_arguments(PARSE_ARGV 2 arg "WINDOWS;DYNAMIC;EMULATED" "" "LAUNCHER")
  set(args --program=${program})
  foreach(word ${arg_LAUNCHER})
    list(APPEND args --launcher=${word})
  endforeach()
  foreach(flag WINDOWS DYNAMIC EMULATED)
    if(arg_${flag})
      string(TOLOWER ${flag} flag)
      list(APPEND args --${flag})
    endif()
  endforeach()
  if(GREET_SANITIZED)
    list(APPEND args --sanitized)
  endif()
  set(${var} ${args} PARENT_SCOPE)
endfunction()

# greet_case_table(NAME PROGRAM [greet_target's options] [PROPERTIES ...]):
# the table of greet_test.cpp, one program for all, run against PROGRAM;
# tests named NAME.<case>, labelled table.
function(greet_case_table name program)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "PROPERTIES")
  greet_target(args ${program} ${arg_UNPARSED_ARGUMENTS})
  # Wine has a parent of its own between the test and greet.exe: the hostile
  # starts are for Linux programs alone.
  set(filter *)
  if("--windows" IN_LIST args)
    set(filter -Hostile/*)
  endif()
  # Listed when CTest starts: the program is registered once for each target.
  gtest_discover_tests(greet_test TEST_PREFIX ${name}. EXTRA_ARGS ${args} TEST_FILTER ${filter}
    NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 180 LABELS table ${arg_PROPERTIES})
endfunction()

# greet_tree(NAME PRESET PROGRAM [-DVAR=VALUE...]): greet built with PRESET,
# as a user builds it, in ${CMAKE_BINARY_DIR}/NAME, by the target greet_NAME.
# The build of this tree leaves it out unless a target of its own needs it;
# the test NAME.build, the fixture greet_NAME of the tests that read the
# tree, builds it once in each run of the suite.
function(greet_tree name preset program)
  ExternalProject_Add(greet_${name}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/${name}
    CONFIGURE_COMMAND ${greet_without_flags} ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR> --preset ${preset}
      -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR} ${ARGN}
    # Each build of this target builds the tree afresh, as far as its
    # sources changed.
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${CMAKE_BINARY_DIR}/${name}/${program}
    INSTALL_COMMAND ""
    EXCLUDE_FROM_ALL ON)
  add_test(NAME ${name}.build COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target greet_${name})
  set_tests_properties(${name}.build PROPERTIES FIXTURES_SETUP greet_${name} TIMEOUT 900)
endfunction()

# greet_elf_checks(NAME PROGRAM ARCH static|dynamic|default COMPILE_COMMANDS
# [FIXTURES_REQUIRED fixture]): the hardening of an ELF greet for the Debian
# architecture ARCH, linked as a static or dynamic PIE (default: as the
# architecture's row says), by check-elf.sh and by checksec; and a copy of it
# lacking each property they require, which both must reject. Labelled
# hardening.
function(greet_elf_checks name program arch link commands)
  cmake_parse_arguments(PARSE_ARGV 5 arg "" "FIXTURES_REQUIRED" "")
  if(GREET_TEST_HARDENING)
    add_test(NAME ${name}.hardening COMMAND sh ${PROJECT_SOURCE_DIR}/tests/hardening/check-elf.sh ${program} ${arch} ${link} ${commands})
    add_test(NAME ${name}.checksec COMMAND sh ${PROJECT_SOURCE_DIR}/tests/hardening/checksec.sh ${program})
    add_test(NAME ${name}.hardening.rejects_wrong_files
      COMMAND sh ${PROJECT_SOURCE_DIR}/tests/hardening/wrong-elf.sh ${test_tmp}/${name}.wrong
      ${program} ${arch} ${link} ${commands})
    set_tests_properties(${name}.hardening ${name}.checksec ${name}.hardening.rejects_wrong_files
      PROPERTIES LABELS hardening)
    if(arg_FIXTURES_REQUIRED)
      set_tests_properties(${name}.hardening ${name}.checksec ${name}.hardening.rejects_wrong_files
        PROPERTIES FIXTURES_REQUIRED ${arg_FIXTURES_REQUIRED})
    endif()
  endif()
endfunction()
