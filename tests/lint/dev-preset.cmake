# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Checks that the dev preset asks for what HACKING says it does: every leg
# of the suite (BUILD_TESTING and each GREET_TEST_ option that the build
# declares), the benchmark and warnings as errors (its architectures:
# arch-presets.cmake).
# usage: cmake -DSOURCE_DIR=... -P dev-preset.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${SOURCE_DIR}/CMakePresets.json presets)
string(JSON count LENGTH "${presets}" configurePresets)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${presets}" configurePresets ${i} name)
  if(name STREQUAL "dev")
    string(JSON variables GET "${presets}" configurePresets ${i} cacheVariables)
  endif()
endforeach()

set(failed)
macro(expect variable value)
  string(JSON seen ERROR_VARIABLE missing GET "${variables}" ${variable})
  if(missing)
    list(APPEND failed "${variable} is not set, not ${value}")
  elseif(NOT seen STREQUAL "${value}")
    list(APPEND failed "${variable} is '${seen}', not ${value}")
  endif()
endmacro()

file(STRINGS ${SOURCE_DIR}/CMakeLists.txt declared REGEX "^option\\((BUILD_TESTING|GREET_BENCHMARK) ")
file(STRINGS ${SOURCE_DIR}/tests/CMakeLists.txt legs REGEX "^option\\(GREET_TEST_")
foreach(line IN LISTS declared legs)
  string(REGEX MATCH "^option\\(([A-Z_]+)" _ "${line}")
  expect(${CMAKE_MATCH_1} ON)
endforeach()
expect(CMAKE_COMPILE_WARNING_AS_ERROR ON)

if(failed)
  list(JOIN failed "\n  " failed)
  message(FATAL_ERROR "the dev preset does not ask for every leg:\n  ${failed}")
endif()
list(LENGTH legs count)
message(STATUS "the dev preset asks for the tests, the ${count} legs and the benchmark")
