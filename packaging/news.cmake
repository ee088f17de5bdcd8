# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# The release's version and date, from the heading of NEWS's latest entry,
# "greet VERSION (YYYY-MM-DD)": GREET_VERSION, GREET_DATE, and GREET_EPOCH,
# that day's start in seconds since 1970 in UTC, which SOURCE_DATE_EPOCH
# defaults to. Run by cmake -P, it prints "VERSION DATE EPOCH"
# (tools/news-heading, for the shell).
set(news ${CMAKE_CURRENT_LIST_DIR}/../NEWS)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${news})
file(STRINGS ${news} entry LIMIT_COUNT 1)
if(NOT entry MATCHES "^greet ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
  message(FATAL_ERROR "NEWS: its latest entry is not headed \"greet VERSION (YYYY-MM-DD)\": ${entry}")
endif()
set(GREET_VERSION ${CMAKE_MATCH_1})
set(GREET_DATE ${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4})
# Days since 1970-01-01 of the civil date, in years taken from March on so
# that a leap day ends them.
set(y ${CMAKE_MATCH_2})
set(m ${CMAKE_MATCH_3})
set(d ${CMAKE_MATCH_4})
if(m LESS_EQUAL 2)
  math(EXPR y "${y} - 1")
  math(EXPR m "${m} + 12")
endif()
math(EXPR GREET_EPOCH "(365 * ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + (153 * (${m} - 3) + 2) / 5 + ${d} - 1 - 719468) * 86400")
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${GREET_VERSION} ${GREET_DATE} ${GREET_EPOCH}")
endif()
