# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Run by CPack once the program is installed in its staging folder as it
# ships, stripped and, where asked, signed: writes greet.cdx.json beside the
# notices, the SBOM that notices.cmake made from the link map, with the
# SHA-256 of that program. The test kit's zip, without greet.exe, has none.
get_filename_component(name ${CPACK_GREET_PROGRAM} NAME)
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_DIRECTORY}/${name}")
foreach(program ${programs})
  string(LENGTH "${program}" length)
  string(LENGTH "/${CPACK_GREET_PROGRAM}" tail)
  math(EXPR length "${length} - ${tail}")
  string(SUBSTRING "${program}" 0 ${length} root)
  file(SHA256 ${program} GREET_SHA256)
  set(sbom ${root}/${CPACK_GREET_SBOM_DIR}/greet.cdx.json)
  configure_file(${CPACK_GREET_SBOM} ${sbom} @ONLY)
  file(CHMOD ${sbom} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
