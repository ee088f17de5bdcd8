# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Run when the kit is built: lists its cases (--gtest_list_tests) under Wine,
# in a prefix of the build's own (LIST_PREFIX), and writes OUTPUT, which CTest
# reads: a test windows.kit_case.<case> for each, that runs the kit's case
# alone in the tests' prefix (TEST_PREFIX), given the fixture that makes it.
# usage: cmake -DKIT=... -DWINE=wine.sh -DLIST_PREFIX=... -DTEST_PREFIX=... -DOUTPUT=... -P kit-cases.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${LIST_PREFIX} ${WINE} ${KIT} --gtest_list_tests
  INPUT_FILE /dev/null OUTPUT_VARIABLE listed ERROR_VARIABLE errors RESULT_VARIABLE failed TIMEOUT 120)
if(failed)
  message(FATAL_ERROR "could not list the kit's cases: ${failed}\n${errors}")
endif()
string(REPLACE "\r" "" listed "${listed}")
string(REPLACE "\n" ";" lines "${listed}")
set(tests "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #]+\\.)$")
    set(suite ${CMAKE_MATCH_1})
  elseif(line MATCHES "^  ([^ #]+)")
    set(name windows.kit_case.${suite}${CMAKE_MATCH_1})
    string(APPEND tests "add_test([==[${name}]==] [==[${WINE}]==] [==[${KIT}]==]"
      " [==[--gtest_filter=${suite}${CMAKE_MATCH_1}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES TIMEOUT 180 LABELS kit FIXTURES_REQUIRED wine"
      " ENVIRONMENT [==[WINEPREFIX=${TEST_PREFIX}]==] SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==])\n")
  endif()
endforeach()
if(tests STREQUAL "")
  message(FATAL_ERROR "the kit listed no cases:\n${listed}")
endif()
file(WRITE ${OUTPUT} "${tests}")
