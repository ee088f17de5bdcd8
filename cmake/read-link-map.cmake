# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Reads a linker map, the one place that does: writes to OUTPUT what the
# link took of others, one path a line, sorted: every archive that gave
# members and every object file loaded whole. The program's own objects are
# given to the linker by relative paths, or come from link-time optimisation.
# usage: cmake -DMAP=program.map -DOUTPUT=program.linked -P read-link-map.cmake
# As UTF-8: file(STRINGS) otherwise cuts a path at a letter that is not ASCII.
file(STRINGS ${MAP} lines ENCODING UTF-8)
set(linked)
foreach(line IN LISTS lines)
  if(line MATCHES "^(/[^(]*\\.a)\\(")
    list(APPEND linked ${CMAKE_MATCH_1})
  elseif(line MATCHES "^LOAD (/.*\\.o)$")
    set(object ${CMAKE_MATCH_1})
    if(NOT object MATCHES "/cc[A-Za-z0-9_]+\\.(ltrans|debug)[^/]*\\.o$")
      list(APPEND linked ${object})
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES linked)
list(SORT linked)
list(JOIN linked "\n" text)
file(WRITE ${OUTPUT} "${text}\n")
