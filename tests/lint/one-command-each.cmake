# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Writes OUTPUT, the compile database INPUT with one command for each file:
# the test programs compile the same sources many times, and clang-tidy
# would analyse each file once per command.
# usage: cmake -DINPUT=... -DOUTPUT=... -P one-command-each.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${INPUT} commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
set(seen)
set(kept)
foreach(i RANGE ${last})
  string(JSON entry GET "${commands}" ${i})
  string(JSON file GET "${entry}" file)
  if(NOT file IN_LIST seen)
    list(APPEND seen "${file}")
    string(APPEND kept ",\n${entry}")
  endif()
endforeach()
string(SUBSTRING "${kept}" 1 -1 kept)
file(WRITE ${OUTPUT} "[${kept}\n]\n")
