# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# What a release states, read before project(): its version and date
# (news.cmake: GREET_VERSION, GREET_DATE, GREET_EPOCH); greet's summary,
# description (paragraphs apart by an empty line), home page and contact; and where a vulnerability is reported, GREET_SECURITY_CONTACT, from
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

include(${CMAKE_CURRENT_LIST_DIR}/news.cmake)

set(security ${CMAKE_CURRENT_LIST_DIR}/../SECURITY.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${security})
file(STRINGS ${security} report REGEX "^Send a report .* to <[^>]+>")
if(NOT report MATCHES "^Send a report .* to <([^>@]+@[^>]+)>")
  message(FATAL_ERROR "SECURITY.md: no line \"Send a report ... to <ADDRESS>\" names where vulnerabilities go")
endif()
set(GREET_SECURITY_CONTACT ${CMAKE_MATCH_1})
