# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Run by CPack once the packages are made: CPack's .tar.gz lists each file
# with the owner and group of whoever made it, so each is written again as
# root's (root-tarball.sh), the order, modes and time stamps of its entries
# kept, to hold the same bytes whoever makes it.
foreach(package ${CPACK_PACKAGE_FILES})
  if(package MATCHES "\\.tar\\.gz$")
    set(scratch ${package}.d)
    file(REMOVE_RECURSE ${scratch})
    file(MAKE_DIRECTORY ${scratch})
    execute_process(COMMAND tar -xpzf ${package} -C ${scratch} COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND tar -tzf ${package} OUTPUT_FILE ${scratch}.list COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/root-tarball.sh ${package}.new -C ${scratch} --no-recursion
      -T ${scratch}.list COMMAND_ERROR_IS_FATAL ANY)
    file(RENAME ${package}.new ${package})
    file(REMOVE_RECURSE ${scratch} ${scratch}.list)
  endif()
endforeach()
