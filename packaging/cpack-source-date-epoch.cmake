# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Read by CPack as it packages: the packages' time stamps are the date of
# the release, the latest entry of NEWS, unless SOURCE_DATE_EPOCH says
# otherwise.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_GREET_EPOCH})
endif()
