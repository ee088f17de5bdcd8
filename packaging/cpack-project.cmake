# What CPack works out as it packages, from greet as it was linked.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_GREET_CROSSCOMPILING)
  # CPack's own dpkg-shlibdeps looks for the host's libraries. The target's
  # are where Debian's cross toolchain keeps them, and their shlibs name the
  # package with the architecture, which a package's own Depends leaves out.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(scratch ${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps)
  file(WRITE ${scratch}/debian/control "Source: greet\n\nPackage: greet\nArchitecture: any\n")
  execute_process(COMMAND dpkg-shlibdeps -O -l${CPACK_GREET_TARGET_LIBRARIES} ${CPACK_GREET_PROGRAM}
    WORKING_DIRECTORY ${scratch} OUTPUT_VARIABLE substvars ERROR_VARIABLE errors
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE "^shlibs:Depends=" "" depends "${substvars}")
  string(REGEX REPLACE ":${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}( |,|$)" "\\1" CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
endif()
