# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Run once greet is linked: writes OUTPUT from TEMPLATE with the "Linked in:"
# lists of what the link took (LINKED, written from the link map by
# cmake/read-link-map.cmake), each file under the component of the package that
# holds it (where dpkg knows none, of its name); and SBOM, greet's CycloneDX
# bill of materials for the program PROGRAM (its path in a package; BINARY
# in the build tree) of greet VERSION for the Debian architecture ARCH: the
# Debian package that holds each of those files, its SPDX licence that of
# its component, and what the program needs of the system at run time (the
# shared libraries that OBJDUMP finds it needs). CPack puts the program's
# hashes, the release's time stamp and the SBOM's serial number into it
# (cpack-sbom.cmake). A file of no known component leaves neither, so that
# nothing linked in goes unnamed in an install or a package.
# usage: cmake -DLINKED=... -DTEMPLATE=... -DOUTPUT=... -DSBOM=... -DPROGRAM=... -DBINARY=...
#   -DVERSION=... -DARCH=... -DOBJDUMP=... -DDPKG_QUERY=... -DHOMEPAGE=... -DCONTACT=...
#   -DSECURITY_CONTACT=... -DWINDOWS=ON|OFF -P notices.cmake
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-source-package.cmake)
file(STRINGS ${LINKED} paths ENCODING UTF-8)
list(SORT paths)

set(GCC_LINKED)
set(GLIBC_LINKED)
set(MINGW_LINKED)
set(uncovered)
set(packages)
# Each component: its licence, and the Debian source package it comes from.
set(GCC_UPSTREAM "gcc-[0-9]+")
set(GLIBC_UPSTREAM glibc)
set(MINGW_UPSTREAM mingw-w64)
# The files of each whose terms the notices state (crti.o and crtn.o are
# GCC's on riscv64, glibc's elsewhere).
set(GCC_FILES "^(libgcc|libgcc_eh|libssp|libssp_nonshared)\\.a$|^crt(begin|end)S?\\.o$|^crt[in]\\.o$")
set(GLIBC_FILES "^(libc|libc_nonshared)\\.a$|^(|S|r)crt1\\.o$|^crt[in]\\.o$")
set(MINGW_FILES "^lib(mingw32|mingwex|msvcrt|kernel32)\\.a$|^crt2\\.o$")
foreach(path IN LISTS paths)
  get_filename_component(name "${path}" NAME)
  # The package of the file (with its architecture where dpkg gives one):
  # its name says its component, whatever the file's (riscv64's crti.o is
  # GCC's); where dpkg is not, the file's name does.
  file(REAL_PATH ${path} path)
  set(package)
  if(DPKG_QUERY)
    greet_dpkg_root(${path} root)
    execute_process(COMMAND ${DPKG_QUERY} --admindir=${root}/var/lib/dpkg -S ${root_PATH}
      OUTPUT_VARIABLE owner ERROR_QUIET RESULT_VARIABLE status)
    if(status EQUAL 0 AND owner MATCHES "^([^:, ]+(:[^:, ]+)?): ")
      set(package ${CMAKE_MATCH_1})
      set(${package}_ADMINDIR ${root}/var/lib/dpkg)
    endif()
  endif()
  set(component)
  if(package MATCHES "^(lib)?gcc-")
    set(component GCC)
  elseif(package MATCHES "^libc6-")
    set(component GLIBC)
  elseif(package MATCHES "^mingw-w64-")
    set(component MINGW)
  elseif(NOT package AND NOT WINDOWS AND name MATCHES "${GLIBC_FILES}")
    set(component GLIBC)
  elseif(NOT package AND WINDOWS AND name MATCHES "${MINGW_FILES}")
    set(component MINGW)
  elseif(NOT package AND name MATCHES "${GCC_FILES}")
    set(component GCC)
  endif()
  # Only the files whose terms the component's licence states: a package
  # holds others too (libgcc-12-dev a sanitizer's runtime).
  if(NOT component OR NOT name MATCHES "${${component}_FILES}")
    if(package)
      set(name "${name} (${package})")
    endif()
    list(APPEND uncovered "${name}")
    continue()
  endif()
  list(APPEND ${component}_LINKED ${name})
  if(NOT package)
    set(package ${component})
  endif()
  list(APPEND packages ${package})
  set(${package}_COMPONENT ${component})
  set(${package}_FILE ${path})
endforeach()
# What the program needs of the system when it runs: a dynamic greet the
# shared libraries it names (the C library), greet.exe Windows' own, and no
# other DLL, which its zip would have to carry.
execute_process(COMMAND ${OBJDUMP} -p ${BINARY} OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "(\n  NEEDED +|\n\tDLL Name: )[^\n]+" runtime "${dynamic}")
list(TRANSFORM runtime REPLACE "^\n(  NEEDED +|\tDLL Name: )" "")
list(SORT runtime)
foreach(library IN LISTS runtime)
  if(WINDOWS AND NOT library MATCHES "^(KERNEL32|msvcrt)\\.dll$")
    list(APPEND uncovered "${library} (at run time)")
  endif()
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


# The SBOM: greet, made of the program, which holds code of each package and
# needs the system's libraries. A package's version and architecture are
# dpkg's, in its purl too, beside the system of os-release; its source
# packages are its pedigree. Its licence is concluded from its copyright.
function(json_string var text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  set(${var} "\"${text}\"" PARENT_SCOPE)
endfunction()
function(purl_version var version)
  string(REPLACE "%" "%25" version "${version}")
  string(REPLACE "+" "%2B" version "${version}")
  string(REPLACE ":" "%3A" version "${version}")
  set(${var} ${version} PARENT_SCOPE)
endfunction()
set(os_ID)
set(os_NAME)
if(EXISTS /etc/os-release)
  file(STRINGS /etc/os-release lines REGEX "^(ID|VERSION_ID|VERSION_CODENAME|NAME|HOME_URL)=")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Z_]+)=\"?([^\"]*)\"?$")
      set(os_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    endif()
  endforeach()
endif()
set(distro ${os_VERSION_CODENAME})
if(os_VERSION_ID)
  set(distro ${os_ID}-${os_VERSION_ID})
endif()
set(system_supplier "{\"name\": \"${os_NAME}\"")
if(os_HOME_URL)
  string(APPEND system_supplier ", \"url\": [\"${os_HOME_URL}\"]")
endif()
string(APPEND system_supplier "}")
string(REGEX MATCH "^[^<]*[^< ]" vendor_name "${CONTACT}")
string(REGEX REPLACE "^.*<([^>]+)>.*$" "\\1" vendor_email "${CONTACT}")
set(vendor "{\"name\": \"${vendor_name}\", \"url\": [\"${HOMEPAGE}\"],
      \"contact\": [{\"name\": \"${vendor_name}\", \"email\": \"${vendor_email}\"}]}")
set(GCC_LICENCE "{\"expression\": \"GPL-3.0-or-later WITH GCC-exception-3.1\", \"acknowledgement\": \"concluded\"}")
set(GLIBC_LICENCE "{\"expression\": \"LGPL-2.1-or-later\", \"acknowledgement\": \"concluded\"}")
# MinGW-w64's parts under other permissive terms: its copyright names each.
set(MINGW_LICENCE "{\"license\": {\"id\": \"ZPL-2.1\", \"acknowledgement\": \"concluded\"}},
        {\"license\": {\"name\": \"MinGW-w64-permissive\", \"acknowledgement\": \"concluded\", \"text\": {\"content\": @MINGW_TERMS@}}}")
set(MINGW_TERMS "the terms of the MinGW-w64 runtime's parts that the ZPL-2.1 does not cover, which its copyright names")

list(REMOVE_DUPLICATES packages)
set(components)
set(refs)
set(leaves)
foreach(package IN LISTS packages)
  set(component ${${package}_COMPONENT})
  string(REGEX REPLACE ":.*" "" name ${package})
  set(fields "\"name\": \"${name}\",\n      \"supplier\": ${system_supplier}")
  set(ref ${name})
  set(licence "${${component}_LICENCE}")
  if(DPKG_QUERY)
    execute_process(COMMAND ${DPKG_QUERY} --admindir=${${package}_ADMINDIR} -W "-f=\${Version}\n\${Architecture}" ${package}
      OUTPUT_VARIABLE facts COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" facts "${facts}")
    list(GET facts 0 version)
    list(GET facts 1 arch)
    purl_version(encoded ${version})
    set(ref "pkg:deb/${os_ID}/${name}@${encoded}?arch=${arch}&distro=${distro}")
    # Its source packages: the one it was built from and, for a cross
    # toolchain's, the one whose code it holds.
    greet_debian_source(${${package}_FILE} "${${component}_UPSTREAM}" source)
    set(ancestors)
    foreach(source IN ITEMS ${source_BUILDER} ${source})
      if(source MATCHES "^([^ ]+) \\(= ([^)]+)\\)$")
        set(source_name ${CMAKE_MATCH_1})
        set(source_version ${CMAKE_MATCH_2})
        purl_version(encoded ${source_version})
        list(APPEND ancestors "{\"type\": \"library\", \"name\": \"${source_name}\", \"version\": \"${source_version}\",
          \"purl\": \"pkg:deb/${os_ID}/${source_name}@${encoded}?arch=source&distro=${distro}\"}")
      endif()
    endforeach()
    list(JOIN ancestors ",\n        " ancestors)
    string(APPEND fields ",\n      \"version\": \"${version}\",\n      \"purl\": \"${ref}\",
      \"pedigree\": {\"ancestors\": [\n        ${ancestors}\n      ]}")
    if(component STREQUAL "MINGW")
      file(READ /usr/share/doc/${name}/copyright MINGW_TERMS)
    endif()
    if(component STREQUAL "GLIBC")
      string(REGEX REPLACE "^glibc \\(= (.*)\\)$" "\\1" GLIBC_RUNTIME_VERSION "${source}")
    endif()
  endif()
  list(APPEND components "    {\n      \"type\": \"library\",\n      \"bom-ref\": \"${ref}\",\n      ${fields},
      \"licenses\": [${licence}]\n    }")
  list(APPEND refs "\"${ref}\"")
  list(APPEND leaves "    {\"ref\": \"${ref}\", \"dependsOn\": []}")
endforeach()

# The system's, which greet does not ship: Windows' libraries and a shared
# library by their names; the C library where dpkg is as Debian's package,
# at the version of the glibc linked, for the architecture greet runs on.
foreach(library IN LISTS runtime)
  set(name ${library})
  set(ref ${library})
  set(facts)
  if(WINDOWS)
    set(supplier "{\"name\": \"Microsoft Corporation\"}")
    set(description "Windows' own library, which greet.exe imports")
  else()
    set(supplier "${system_supplier}")
    set(description "a shared library of the system, which greet is linked against")
  endif()
  if(library MATCHES "^libc\\.so\\.[0-9]+$")
    set(description "the C library, which greet is linked against and the system provides")
    if(DPKG_QUERY)
      set(name libc6)
      purl_version(encoded ${GLIBC_RUNTIME_VERSION})
      set(ref "pkg:deb/${os_ID}/libc6@${encoded}?arch=${ARCH}&distro=${distro}")
      set(facts ",\n      \"version\": \"${GLIBC_RUNTIME_VERSION}\",\n      \"purl\": \"${ref}\"")
    endif()
    string(APPEND facts ",\n      \"licenses\": [${GLIBC_LICENCE}]")
  endif()
  set(fields "\"name\": \"${name}\",\n      \"scope\": \"excluded\",\n      \"supplier\": ${supplier},
      \"description\": \"${description}\"${facts}")
  list(APPEND components "    {\n      \"type\": \"library\",\n      \"bom-ref\": \"${ref}\",\n      ${fields}\n    }")
  list(APPEND refs "\"${ref}\"")
  list(APPEND leaves "    {\"ref\": \"${ref}\", \"dependsOn\": []}")
endforeach()
list(JOIN components ",\n" components)
list(JOIN refs ", " refs)
list(JOIN leaves ",\n" leaves)
get_filename_component(file_name ${PROGRAM} NAME)
set(text "{
  \"bomFormat\": \"CycloneDX\",
  \"specVersion\": \"1.6\",
  \"serialNumber\": \"urn:uuid:@GREET_SERIAL@\",
  \"version\": 1,
  \"metadata\": {
    \"timestamp\": \"@GREET_TIMESTAMP@\",
    \"lifecycles\": [{\"phase\": \"build\"}],
    \"tools\": {\"components\": [{\"type\": \"application\", \"name\": \"CMake\", \"version\": \"${CMAKE_VERSION}\"}]},
    \"authors\": [{\"name\": \"${vendor_name}\", \"email\": \"${vendor_email}\"}],
    \"manufacturer\": ${vendor},
    \"supplier\": ${vendor},
    \"component\": {
      \"type\": \"application\",
      \"bom-ref\": \"greet\",
      \"supplier\": ${vendor},
      \"name\": \"greet\",
      \"version\": \"${VERSION}\",
      \"licenses\": [{\"license\": {\"id\": \"MIT\", \"acknowledgement\": \"declared\"}}],
      \"purl\": \"pkg:generic/greet@${VERSION}\",
      \"externalReferences\": [
        {\"type\": \"website\", \"url\": \"${HOMEPAGE}\"},
        {\"type\": \"security-contact\", \"url\": \"mailto:${SECURITY_CONTACT}\"}
      ]
    }
  },
  \"components\": [
    {
      \"type\": \"file\",
      \"bom-ref\": \"${PROGRAM}\",
      \"supplier\": ${vendor},
      \"name\": \"${file_name}\",
      \"version\": \"${VERSION}\",
      \"hashes\": [
        {\"alg\": \"SHA-256\", \"content\": \"@GREET_SHA256@\"},
        {\"alg\": \"SHA-512\", \"content\": \"@GREET_SHA512@\"}
      ],
      \"evidence\": {\"occurrences\": [{\"location\": \"${PROGRAM}\"}]},
      \"properties\": [
        {\"name\": \"bsi:component:filename\", \"value\": \"${file_name}\"},
        {\"name\": \"bsi:component:executable\", \"value\": \"executable\"},
        {\"name\": \"bsi:component:archive\", \"value\": \"no archive\"},
        {\"name\": \"bsi:component:structured\", \"value\": \"unstructured\"}
      ]
    },
${components}
  ],
  \"dependencies\": [
    {\"ref\": \"greet\", \"dependsOn\": [\"${PROGRAM}\"]},
    {\"ref\": \"${PROGRAM}\", \"dependsOn\": [${refs}]},
${leaves}
  ],
  \"compositions\": [
    {\"aggregate\": \"complete\", \"assemblies\": [\"greet\", \"${PROGRAM}\"], \"dependencies\": [\"greet\", \"${PROGRAM}\"]},
    {\"aggregate\": \"unknown\", \"dependencies\": [${refs}]}
  ]
}
")
json_string(MINGW_TERMS "${MINGW_TERMS}")
string(REPLACE "@MINGW_TERMS@" "${MINGW_TERMS}" text "${text}")
file(WRITE ${SBOM} "${text}")
