# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Run by CPack once it has installed what it packages, before it packs: the
# folders take CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS whatever the umask.
# CPack makes its own by the umask, and CMake's install those less the umask.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
set(folders ${CPACK_TEMPORARY_DIRECTORY})
foreach(entry ${entries})
  if(IS_DIRECTORY ${entry} AND NOT IS_SYMLINK ${entry})
    list(APPEND folders ${entry})
  endif()
endforeach()
file(CHMOD ${folders} DIRECTORY_PERMISSIONS ${CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
