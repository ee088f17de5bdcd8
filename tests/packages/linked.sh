#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Checks cmake/read-link-map.cmake, which the notices and their check share, on
# small maps in the shapes GCC's and clang's links write: archives that gave
# members and object files loaded by absolute path are listed, once each,
# wherever they lie; an archive that gave none, greet's own object and those
# of link-time optimisation are not; a path may hold a space (a sysroot of
# a build folder's) and letters that are not ASCII.
# usage: linked.sh CMAKE SOURCE_DIR SCRATCH_DIR
set -u
cmake=$1 source=$2 scratch=$3
mkdir -p "$scratch"
# map | a file its link took
took="linked-gcc.map   | /usr/lib/gcc/x86_64-linux-gnu/12/crtbeginS.o
linked-gcc.map   | /usr/lib/gcc/x86_64-linux-gnu/12/libgcc.a
linked-gcc.map   | /usr/lib/x86_64-linux-gnu/libc.a
linked-gcc.map   | /usr/lib/x86_64-linux-gnu/rcrt1.o
linked-clang.map | /lib/x86_64-linux-gnu/crti.o
linked-clang.map | /lib/x86_64-linux-gnu/crtn.o
linked-clang.map | /lib/x86_64-linux-gnu/libc.a
linked-clang.map | /lib/x86_64-linux-gnu/rcrt1.o
linked-clang.map | /usr/bin/../lib/gcc/x86_64-linux-gnu/12/crtbeginS.o
linked-clang.map | /usr/bin/../lib/gcc/x86_64-linux-gnu/12/crtendS.o
linked-clang.map | /usr/bin/../lib/gcc/x86_64-linux-gnu/12/libgcc.a
linked-clang.map | /usr/bin/../lib/gcc/x86_64-linux-gnu/12/libgcc_eh.a
linked-sysroot.map | /home/jürgen ä/greet/build/arm64/sysroot/usr/lib/aarch64-linux-gnu/libc.a
linked-sysroot.map | /home/jürgen ä/greet/build/arm64/sysroot/usr/lib/aarch64-linux-gnu/rcrt1.o
linked-sysroot.map | /usr/lib/gcc-cross/aarch64-linux-gnu/12/crtbeginS.o
linked-sysroot.map | /usr/lib/gcc-cross/aarch64-linux-gnu/12/libgcc.a"
failed=0
for map in $(echo "$took" | cut -d' ' -f1 | uniq); do
  "$cmake" -DMAP="$source/tests/packages/$map" -DOUTPUT="$scratch/$map.linked" -P "$source/cmake/read-link-map.cmake" ||
    { failed=1; continue; }
  echo "$took" | awk -F ' *[|] *' -v map="$map" '$1 == map { print $2 }' | diff - "$scratch/$map.linked" ||
    { echo "FAIL: cmake/read-link-map.cmake lists other files from $map (< expected, > listed)"; failed=1; }
done
[ "$failed" = 0 ] && echo "cmake/read-link-map.cmake lists what the fixtures' links took"
exit "$failed"
