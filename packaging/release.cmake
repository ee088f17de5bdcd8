# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# What a release states, read before project(): its version and date, from
# the heading of NEWS's latest entry, "greet VERSION (YYYY-MM-DD)"
# (GREET_VERSION, GREET_DATE, and GREET_EPOCH, that day's start in seconds
# since 1970 in UTC, which SOURCE_DATE_EPOCH defaults to); and greet's
# summary, description (paragraphs apart by an empty line), home page and
# contact; and where a vulnerability is reported, GREET_SECURITY_CONTACT, from
# SECURITY.md's "Send a report ... to <ADDRESS>". debian/ and
# packaging/greet.spec state them too; the package tests hold them equal to
# these. What only Windows users need (the line's CR LF) is in the zip's
# read-me, packaging/README.txt.in.
set(GREET_SUMMARY "Print the line Hello")
set(GREET_DESCRIPTION "greet writes one line, Hello, to standard output and exits with status 0.
It ignores its arguments, environment and standard input, and reads and
writes no files.")
set(GREET_HOMEPAGE https://example.org/greet)
set(GREET_CONTACT "greet developers <greet@example.org>")

set(security ${CMAKE_CURRENT_LIST_DIR}/../SECURITY.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${security})
file(STRINGS ${security} report REGEX "^Send a report .* to <[^>]+>")
if(NOT report MATCHES "^Send a report .* to <([^>@]+@[^>]+)>")
  message(FATAL_ERROR "SECURITY.md: no line \"Send a report ... to <ADDRESS>\" names where vulnerabilities go")
endif()
set(GREET_SECURITY_CONTACT ${CMAKE_MATCH_1})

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
