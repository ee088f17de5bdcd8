# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# What a release states, read from where Debian's tools read it, before
# project(): the upstream version and date of debian/changelog's latest entry
# (GREET_VERSION, and GREET_DEBIAN_VERSION with the revision; GREET_DATE as
# YYYY-MM-DD; GREET_EPOCH, its seconds since 1970, which SOURCE_DATE_EPOCH
# defaults to), and the package's summary,
# description, home page and maintainer in debian/control (GREET_SUMMARY,
# GREET_DESCRIPTION, GREET_HOMEPAGE, GREET_MAINTAINER).
set(changelog ${CMAKE_CURRENT_LIST_DIR}/../debian/changelog)
set(control ${CMAKE_CURRENT_LIST_DIR}/../debian/control)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog} ${control})

file(STRINGS ${changelog} entry LIMIT_COUNT 1)
# The Debian version, and its upstream part without the Debian revision.
if(NOT entry MATCHES "^greet \\((([0-9]+\\.[0-9]+\\.[0-9]+)(-[0-9A-Za-z.+~]+)?)\\) ")
  message(FATAL_ERROR "debian/changelog: its latest entry is not of a version greet can have: ${entry}")
endif()
set(GREET_VERSION ${CMAKE_MATCH_2})
set(GREET_DEBIAN_VERSION ${CMAKE_MATCH_1})
file(STRINGS ${changelog} trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT trailer MATCHES ", ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([-+])([0-9][0-9])([0-9][0-9])$")
  message(FATAL_ERROR "debian/changelog: no date in its latest entry's trailer: ${trailer}")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
math(EXPR seconds "((${CMAKE_MATCH_4} * 60) + ${CMAKE_MATCH_5}) * 60 + ${CMAKE_MATCH_6} - ${CMAKE_MATCH_7}(${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
math(EXPR month "${month} + 1")
# Days since 1970-01-01 of the civil date, and back, in years taken from
# March on so that a leap day ends them, in eras of 400 years.
set(y ${year})
set(m ${month})
if(m LESS_EQUAL 2)
  math(EXPR y "${y} - 1")
  math(EXPR m "${m} + 12")
endif()
math(EXPR days "365 * ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + (153 * (${m} - 3) + 2) / 5 + ${day} - 1 - 719468")
math(EXPR GREET_EPOCH "${days} * 86400 + ${seconds}")
# The date is the one in UTC, as dpkg gives it: the offset may move the day.
math(EXPR z "${GREET_EPOCH} / 86400 + 719468")
math(EXPR era "${z} / 146097")
math(EXPR doe "${z} - ${era} * 146097")
math(EXPR yoe "(${doe} - ${doe} / 1460 + ${doe} / 36524 - ${doe} / 146096) / 365")
math(EXPR doy "${doe} - (365 * ${yoe} + ${yoe} / 4 - ${yoe} / 100)")
math(EXPR mp "(5 * ${doy} + 2) / 153")
math(EXPR day "${doy} - (153 * ${mp} + 2) / 5 + 1")
math(EXPR year "${yoe} + ${era} * 400")
math(EXPR month "${mp} + 3")
if(month GREATER 12)
  math(EXPR month "${month} - 12")
  math(EXPR year "${year} + 1")
endif()
string(LENGTH "${month}" digits)
if(digits EQUAL 1)
  set(month 0${month})
endif()
string(LENGTH "${day}" digits)
if(digits EQUAL 1)
  set(day 0${day})
endif()
set(GREET_DATE ${year}-${month}-${day})

# The binary package's Description: its first line the summary, then the
# long description, each of its lines indented by one space, an empty one
# written as a dot.
file(READ ${control} text)
if(NOT text MATCHES "\nDescription: ([^\n]+)\n((  *[^\n]*\n?)+)")
  message(FATAL_ERROR "debian/control: no Description with a long part")
endif()
set(GREET_SUMMARY "${CMAKE_MATCH_1}")
string(REGEX REPLACE "(^|\n) \\.?" "\\1" GREET_DESCRIPTION "${CMAKE_MATCH_2}")
foreach(field Homepage Maintainer)
  if(NOT text MATCHES "\n${field}: ([^\n]+)")
    message(FATAL_ERROR "debian/control: no ${field}")
  endif()
  string(TOUPPER ${field} name)
  set(GREET_${name} "${CMAKE_MATCH_1}")
endforeach()
