# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Run by CPack once the packages are made, so that they hold the same bytes
# whoever makes them and whatever their umask.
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
  elseif(package MATCHES "\\.deb$")
    # CPack gives the three members of the .deb's ar archive the modes its
    # umask left on them; dpkg-deb gives 100644. Each member's header is 60
    # bytes, its mode at 40 and its size at 48. (perl is part of every
    # system that has dpkg.)
    execute_process(COMMAND perl -0777 -pi -e
      "for (my $o = 8; $o < length; $o += 60 + $s + $s % 2) { substr($_, $o + 40, 8) = '100644  '; $s = substr($_, $o + 48, 10) + 0 }"
      ${package} COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
