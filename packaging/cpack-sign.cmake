# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Run by CPack once greet.exe is installed, stripped, in its staging folder,
# and before it is zipped: signs it with Authenticode (SHA-256) and keeps the
# signature apart, as greet.exe.sig beside the packages. A signed release is
# then reproducible: the signature attached to a fresh unsigned build of the
# same commit gives the same file.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_DIRECTORY}/greet.exe")
list(LENGTH programs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one greet.exe to sign under ${CPACK_TEMPORARY_DIRECTORY}, found: ${programs}")
endif()
set(timestamp)
if(CPACK_GREET_TIMESTAMP_URL)
  set(timestamp -ts ${CPACK_GREET_TIMESTAMP_URL})
endif()
execute_process(COMMAND ${CPACK_GREET_OSSLSIGNCODE} sign -certs ${CPACK_GREET_SIGNING_CERT}
    -key ${CPACK_GREET_SIGNING_KEY} -h sha256 ${timestamp} -in ${programs} -out ${programs}.signed
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(RENAME ${programs}.signed ${programs})
execute_process(COMMAND ${CPACK_GREET_OSSLSIGNCODE} extract-signature -in ${programs}
    -out ${CPACK_PACKAGE_DIRECTORY}/greet.exe.sig
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
