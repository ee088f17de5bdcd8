#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Checks cmake/linked.cmake, which the notices and their check share, on a
# small map: archives that gave members and object files loaded by absolute
# path are listed, once each; an archive that gave none, greet's own object
# and those of link-time optimisation are not.
# usage: linked.sh CMAKE SOURCE_DIR SCRATCH_DIR
set -u
cmake=$1 source=$2 scratch=$3
mkdir -p "$scratch"
"$cmake" -DMAP="$source/tests/packages/linked-fixture.map" -DOUTPUT="$scratch/linked" -P "$source/cmake/linked.cmake" ||
  exit 1
printf '%s\n' /usr/lib/gcc/x86_64-linux-gnu/12/crtbeginS.o /usr/lib/gcc/x86_64-linux-gnu/12/libgcc.a \
  /usr/lib/x86_64-linux-gnu/libc.a /usr/lib/x86_64-linux-gnu/rcrt1.o | diff - "$scratch/linked" ||
  { echo "FAIL: cmake/linked.cmake lists other files (< expected, > listed)"; exit 1; }
echo "cmake/linked.cmake lists what the fixture's link took"
