# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Run by CPack once the packages hold their last bytes
# (cpack-root-tarballs.cmake): the signatures of the run (cpack-sign.cmake)
# go beside them, a .tar.gz is signed with OpenPGP when GREET_OPENPGP_KEY is
# set (openpgp-sign.sh), and each signature gets its checksum.
file(GLOB signatures ${CPACK_TOPLEVEL_DIRECTORY}/signatures/*.sig)
file(COPY ${signatures} DESTINATION ${CPACK_PACKAGE_DIRECTORY})
foreach(package ${CPACK_PACKAGE_FILES})
  if(package MATCHES "\\.tar\\.gz$")
    # The .asc goes beside the package that CPack copies from here.
    get_filename_component(name ${package} NAME)
    set(asc ${CPACK_PACKAGE_DIRECTORY}/${name}.asc)
    file(REMOVE_RECURSE ${asc} ${asc}.sha256)
    if(CPACK_GREET_OPENPGP_KEY)
      # A refusal removes the package, and its line says why.
      execute_process(COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/openpgp-sign.sh ${package} ${CPACK_GREET_OPENPGP_KEY}
        ${CPACK_GREET_OPENPGP_PASSFILE} RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR)
      endif()
      file(RENAME ${package}.asc ${asc})
      list(APPEND signatures ${asc})
    endif()
  endif()
endforeach()
# Each signature with its SHA-256, in the form of CPack's for the packages.
foreach(signature ${signatures})
  get_filename_component(name ${signature} NAME)
  file(SHA256 ${signature} sum)
  file(WRITE ${CPACK_PACKAGE_DIRECTORY}/${name}.sha256 "${sum}  ${name}\n")
endforeach()
