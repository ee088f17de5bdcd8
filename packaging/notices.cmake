# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Run once greet is linked: writes OUTPUT from TEMPLATE with the "Linked in:"
# lists of what the link took (LINKED, written from the link map by
# cmake/linked.cmake), each file under the component it comes from; and
# SBOM, greet's CycloneDX bill of materials for the program PROGRAM (its
# path in a package) of greet VERSION, with the Debian package that holds
# each of those files, its SPDX licence that of its component. CPack puts
# the program's SHA-256 into the SBOM (cpack-sbom.cmake). A file of no known
# component leaves neither, so that nothing linked in goes unnamed in an
# install or a package.
# usage: cmake -DLINKED=... -DTEMPLATE=... -DOUTPUT=... -DSBOM=... -DPROGRAM=... -DVERSION=...
#   -DWINDOWS=ON|OFF -P notices.cmake
include(${CMAKE_CURRENT_LIST_DIR}/debian-source.cmake)
file(STRINGS ${LINKED} paths)
list(SORT paths)

set(GCC_SPDX "GPL-3.0-or-later WITH GCC-exception-3.1")
set(GLIBC_SPDX "LGPL-2.1-or-later")
set(MINGW_SPDX "ZPL-2.1 AND LicenseRef-MinGW-w64-permissive")
set(GCC_LINKED)
set(GLIBC_LINKED)
set(MINGW_LINKED)
set(uncovered)
set(packages)
foreach(path IN LISTS paths)
  get_filename_component(name "${path}" NAME)
  if(name MATCHES "^(libgcc|libgcc_eh|libssp|libssp_nonshared)\\.a$|^crt(begin|end)S?\\.o$")
    set(component GCC)
  elseif(NOT WINDOWS AND name MATCHES "^(libc|libc_nonshared)\\.a$|^(|S|r)crt1\\.o$|^crt[in]\\.o$")
    set(component GLIBC)
  elseif(WINDOWS AND name MATCHES "^lib(mingw32|mingwex|msvcrt|kernel32)\\.a$|^crt2\\.o$")
    set(component MINGW)
  else()
    list(APPEND uncovered ${name})
    continue()
  endif()
  list(APPEND ${component}_LINKED ${name})
  # The Debian package of the file (with its architecture where dpkg gives
  # one), or where dpkg is not, its component.
  set(package ${component})
  file(REAL_PATH ${path} path)
  greet_dpkg_root(${path} root)
  execute_process(COMMAND dpkg-query --admindir=${root}/var/lib/dpkg -S ${root_PATH}
    OUTPUT_VARIABLE owner ERROR_QUIET RESULT_VARIABLE status)
  if(status EQUAL 0 AND owner MATCHES "^([^:, ]+(:[^:, ]+)?): ")
    set(package ${CMAKE_MATCH_1})
    set(${package}_ADMINDIR ${root}/var/lib/dpkg)
  endif()
  list(APPEND packages ${package})
  list(APPEND ${package}_SPDX ${${component}_SPDX})
endforeach()
# A developer's build (a sanitizer's runtime, say) goes on; without the
# notices, an install or a package of it stops.
if(uncovered)
  file(REMOVE ${OUTPUT} ${SBOM})
  message(WARNING "greet is linked with ${uncovered}, which the notices do not cover (${LINKED}): "
    "no ${OUTPUT} is written, so this build cannot be installed or packaged")
  return()
endif()

foreach(component GCC GLIBC MINGW)
  list(REMOVE_DUPLICATES ${component}_LINKED)
  list(SORT ${component}_LINKED)
  list(JOIN ${component}_LINKED ", " ${component}_LINKED)
endforeach()
set(newline UNIX)
if(WINDOWS)
  set(newline CRLF)
endif()
file(READ ${TEMPLATE} text)
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "${text}" @ONLY NEWLINE_STYLE ${newline})

# The SBOM: greet, made of the program, which holds code of each package.
# A package's version and architecture are dpkg's, in its purl too.
list(REMOVE_DUPLICATES packages)
set(components)
set(refs)
set(relations)
foreach(package IN LISTS packages)
  list(REMOVE_DUPLICATES ${package}_SPDX)
  list(JOIN ${package}_SPDX " AND " licence)
  string(REGEX REPLACE ":.*" "" name ${package})
  set(fields "\"name\": \"${name}\"")
  set(ref ${name})
  execute_process(COMMAND dpkg-query --admindir=${${package}_ADMINDIR} -W "-f=\${Version}\n\${Architecture}" ${package}
    OUTPUT_VARIABLE facts ERROR_QUIET RESULT_VARIABLE status)
  if(status EQUAL 0)
    string(REPLACE "\n" ";" facts "${facts}")
    list(GET facts 0 version)
    list(GET facts 1 arch)
    string(REPLACE "%" "%25" encoded "${version}")
    string(REPLACE "+" "%2B" encoded "${encoded}")
    string(REPLACE ":" "%3A" encoded "${encoded}")
    set(ref "pkg:deb/debian/${name}@${encoded}?arch=${arch}")
    string(APPEND fields ",\n      \"version\": \"${version}\",\n      \"purl\": \"${ref}\"")
  endif()
  list(APPEND components "    {\n      \"type\": \"library\",\n      \"bom-ref\": \"${ref}\",\n      ${fields},
      \"licenses\": [{\"expression\": \"${licence}\"}]\n    }")
  list(APPEND refs "\"${ref}\"")
  list(APPEND relations "    {\"ref\": \"${ref}\"}")
endforeach()
list(JOIN components ",\n" components)
list(JOIN refs ", " refs)
list(JOIN relations ",\n" relations)
file(WRITE ${SBOM} "{
  \"bomFormat\": \"CycloneDX\",
  \"specVersion\": \"1.6\",
  \"version\": 1,
  \"metadata\": {
    \"component\": {
      \"type\": \"application\",
      \"bom-ref\": \"greet\",
      \"name\": \"greet\",
      \"version\": \"${VERSION}\",
      \"licenses\": [{\"license\": {\"id\": \"MIT\"}}]
    }
  },
  \"components\": [
    {
      \"type\": \"file\",
      \"bom-ref\": \"${PROGRAM}\",
      \"name\": \"${PROGRAM}\",
      \"hashes\": [{\"alg\": \"SHA-256\", \"content\": \"@GREET_SHA256@\"}]
    },
${components}
  ],
  \"dependencies\": [
    {\"ref\": \"greet\", \"dependsOn\": [\"${PROGRAM}\"]},
    {\"ref\": \"${PROGRAM}\", \"dependsOn\": [${refs}]},
${relations}
  ]
}
")
