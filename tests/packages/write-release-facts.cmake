# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Writes what the release states (packaging/release.cmake, read as the build
# reads it) into OUTPUT_DIR, a file for each: version, date, summary,
# description, homepage, contact and security contact.
# usage: cmake -DSOURCE_DIR=... -DOUTPUT_DIR=... -P write-release-facts.cmake
include(${SOURCE_DIR}/packaging/release.cmake)
foreach(fact VERSION DATE SUMMARY DESCRIPTION HOMEPAGE CONTACT SECURITY_CONTACT)
  string(TOLOWER ${fact} name)
  file(WRITE ${OUTPUT_DIR}/${name} "${GREET_${fact}}\n")
endforeach()
