# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# The link decision: GREET_STATIC_PIE, whether greet is linked as a static PIE;
# GREET_SANITIZED, the -fsanitize= flag of the build, if any.
include(CheckCXXSourceCompiles)

# On Linux, greet is a static PIE where the toolchain can link one (AUTO),
# always (ON: an error where it cannot), or linked against the shared C
# library (OFF). It is never linked other than position-independent.
set(GREET_STATIC AUTO CACHE STRING "Link greet as a static PIE: AUTO, ON or OFF")
set_property(CACHE GREET_STATIC PROPERTY STRINGS AUTO ON OFF)
if(NOT GREET_STATIC MATCHES "^(AUTO|ON|OFF)$")
  message(FATAL_ERROR "GREET_STATIC is '${GREET_STATIC}': use AUTO, ON or OFF")
endif()
set(GREET_STATIC_PIE OFF)
# A sanitizer's runtime cannot run in a static PIE (GCC links it as a shared
# library; a static one crashes in its interceptors at start), whatever the
# probe below can link.
string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
string(REGEX MATCH "(^| )-fsanitize=[^ ]*" GREET_SANITIZED
  "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}} ${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${config}}")
string(STRIP "${GREET_SANITIZED}" GREET_SANITIZED)
if(GREET_SANITIZED AND NOT WIN32 AND NOT GREET_STATIC STREQUAL "OFF")
  if(GREET_STATIC STREQUAL "ON")
    message(FATAL_ERROR "GREET_STATIC=ON, but the flags ask for a sanitizer (${GREET_SANITIZED}), "
      "whose runtime a static PIE cannot carry. Use GREET_STATIC=AUTO or OFF for a dynamic PIE.")
  endif()
  message(STATUS "greet: the flags ask for a sanitizer (${GREET_SANITIZED}), whose runtime a static PIE "
    "cannot carry, so greet is a dynamic PIE")
elseif(NOT WIN32 AND NOT GREET_STATIC STREQUAL "OFF")
  set(CMAKE_REQUIRED_FLAGS -fPIE)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  check_cxx_source_compiles("int main() { return 0; }" GREET_CAN_LINK_STATIC_PIE)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(GREET_CAN_LINK_STATIC_PIE)
    set(GREET_STATIC_PIE ON)
  elseif(GREET_STATIC STREQUAL "AUTO")
    message(STATUS "greet: ${CMAKE_CXX_COMPILER} cannot link a static PIE here, so greet is a dynamic PIE")
  else()
    message(FATAL_ERROR "GREET_STATIC=${GREET_STATIC}, but ${CMAKE_CXX_COMPILER} cannot link a static PIE "
      "(see CMakeFiles/CMakeError.log). Use GREET_STATIC=AUTO or OFF for a dynamic PIE.")
  endif()
endif()
