# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Run by CPack once the program is installed in its staging folder as it
# ships, stripped and, where asked, signed: writes greet.cdx.json beside the
# notices, the SBOM that notices.cmake made from the link map, with the
# SHA-256 and SHA-512 of that program, the release's day (SOURCE_DATE_EPOCH,
# which cpack-source-date-epoch.cmake sets) as its time stamp, and as its serial number
# the UUID named by the package's address on the home page, the same for
# every build of it. The test kit's zip, without greet.exe, has none.
cmake_policy(VERSION 3.25)
get_filename_component(name ${CPACK_GREET_PROGRAM} NAME)
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_DIRECTORY}/${name}")
string(TIMESTAMP timestamp "%Y-%m-%dT%H:%M:%SZ" UTC)
# The name-based UUIDs' namespace of URLs (RFC 4122, appendix C).
string(UUID serial NAMESPACE 6ba7b811-9dad-11d1-80b4-00c04fd430c8
  NAME "${CPACK_PACKAGE_HOMEPAGE_URL}/releases/${CPACK_PACKAGE_FILE_NAME}" TYPE SHA1)
foreach(program ${programs})
  string(LENGTH "${program}" length)
  string(LENGTH "/${CPACK_GREET_PROGRAM}" tail)
  math(EXPR length "${length} - ${tail}")
  string(SUBSTRING "${program}" 0 ${length} root)
  file(READ ${CPACK_GREET_SBOM} text)
  foreach(field SHA256 SHA512)
    file(${field} ${program} hash)
    string(REPLACE "@GREET_${field}@" ${hash} text "${text}")
  endforeach()
  string(REPLACE "@GREET_TIMESTAMP@" ${timestamp} text "${text}")
  string(REPLACE "@GREET_SERIAL@" ${serial} text "${text}")
  set(sbom ${root}/${CPACK_GREET_SBOM_DIR}/greet.cdx.json)
  file(WRITE ${sbom} "${text}")
  file(CHMOD ${sbom} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
