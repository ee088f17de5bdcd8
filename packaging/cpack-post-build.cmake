# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Run by CPack once the packages are made: the signatures of the run
# (cpack-sign.cmake) go beside them, and the packages are made to hold the
# same bytes whoever makes them and whatever their umask.
file(GLOB signatures ${CPACK_TOPLEVEL_DIRECTORY}/signatures/*.sig)
file(COPY ${signatures} DESTINATION ${CPACK_PACKAGE_DIRECTORY})
foreach(package ${CPACK_PACKAGE_FILES})
  if(package MATCHES "\\.tar\\.gz$")
    # CPack's .tar.gz lists each file with the owner and group of whoever
    # made it. It is written again with GNU tar as root's, the order, modes
    # and time stamps of its entries kept.
    set(scratch ${package}.d)
    file(REMOVE_RECURSE ${scratch})
    file(MAKE_DIRECTORY ${scratch})
    execute_process(COMMAND tar -xpzf ${package} -C ${scratch} COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND tar -tzf ${package} OUTPUT_FILE ${scratch}.list COMMAND_ERROR_IS_FATAL ANY)
    execute_process(
      COMMAND tar -cf - -C ${scratch} --no-recursion --owner=root:0 --group=root:0 --format=gnu -T ${scratch}.list
      COMMAND gzip -9n
      OUTPUT_FILE ${package}.new COMMAND_ERROR_IS_FATAL ANY)
    file(RENAME ${package}.new ${package})
    file(REMOVE_RECURSE ${scratch} ${scratch}.list)
  endif()
endforeach()
