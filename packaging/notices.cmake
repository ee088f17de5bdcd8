# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Run once greet is linked: writes OUTPUT from TEMPLATE with the "Linked in:"
# lists of what the link took (LINKED, written from the link map by
# cmake/linked.cmake), each file under the component it comes from. A file
# of no known component leaves no OUTPUT, so that nothing linked in goes
# unnamed in an install or a package.
# usage: cmake -DLINKED=... -DTEMPLATE=... -DOUTPUT=... -DWINDOWS=ON|OFF -P notices.cmake
file(STRINGS ${LINKED} paths)
set(linked)
foreach(path IN LISTS paths)
  get_filename_component(name "${path}" NAME)
  list(APPEND linked ${name})
endforeach()
list(REMOVE_DUPLICATES linked)
list(SORT linked)

set(GCC_LINKED)
set(GLIBC_LINKED)
set(MINGW_LINKED)
foreach(name IN LISTS linked)
  if(name MATCHES "^(libgcc|libgcc_eh|libssp|libssp_nonshared)\\.a$|^crt(begin|end)S?\\.o$")
    list(APPEND GCC_LINKED ${name})
  elseif(NOT WINDOWS AND name MATCHES "^(libc|libc_nonshared)\\.a$|^(|S|r)crt1\\.o$|^crt[in]\\.o$")
    list(APPEND GLIBC_LINKED ${name})
  elseif(WINDOWS AND name MATCHES "^lib(mingw32|mingwex|msvcrt|kernel32)\\.a$|^crt2\\.o$")
    list(APPEND MINGW_LINKED ${name})
  else()
    list(APPEND uncovered ${name})
  endif()
endforeach()
# A developer's build (a sanitizer's runtime, say) goes on; without the
# notices, an install or a package of it stops.
if(uncovered)
  file(REMOVE ${OUTPUT})
  message(WARNING "greet is linked with ${uncovered}, which the notices do not cover (${LINKED}): "
    "no ${OUTPUT} is written, so this build cannot be installed or packaged")
  return()
endif()

foreach(component GCC GLIBC MINGW)
  list(JOIN ${component}_LINKED ", " ${component}_LINKED)
endforeach()
set(newline UNIX)
if(WINDOWS)
  set(newline CRLF)
endif()
file(READ ${TEMPLATE} text)
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "${text}" @ONLY NEWLINE_STYLE ${newline})
