#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Shows the ELF checks an executable stack: a copy of EXECUTABLE whose
# GNU_STACK segment is made RWE must fail check-elf.sh for that reason
# alone, and checksec must report it.
# usage: executable-stack.sh SCRATCH EXECUTABLE DEBIAN_ARCH static|dynamic|default COMPILE_COMMANDS_JSON
set -u
scratch=$1 exe=$2
shift 2
here=$(dirname "$0")
mkdir -p "$scratch"
copy=$scratch/$(basename "$exe")
cp "$exe" "$copy"

# The flags word of the GNU_STACK program header: R, W and X (7), in the
# file's class and byte order.
header=$(readelf -hW "$copy")
start=$(echo "$header" | sed -n 's/^ *Start of program headers: *\([0-9]*\).*/\1/p')
size=$(echo "$header" | sed -n 's/^ *Size of program headers: *\([0-9]*\).*/\1/p')
index=$(readelf -lW "$copy" | awk '/^Program Headers:/ { on = 1; next } on && $2 ~ /^0x/ { if ($1 == "GNU_STACK") { print n; exit }; n++ }')
[ -n "$index" ] || { echo "FAIL: $exe has no GNU_STACK segment to change"; exit 1; }
at=4 rwx='\007\000\000\000'
echo "$header" | grep -q 'Class: *ELF32' && at=24
echo "$header" | grep -q 'big endian' && rwx='\000\000\000\007'
printf "$rwx" | dd of="$copy" bs=1 seek=$((start + index * size + at)) conv=notrunc 2>/dev/null
readelf -lW "$copy" | grep -q 'GNU_STACK.* RWE ' || { echo "FAIL: the copy's stack did not become executable"; exit 1; }

failed=0
elf=$(sh "$here/check-elf.sh" "$copy" "$@")
[ "$(echo "$elf" | grep '^FAIL')" = "FAIL: executable stack" ] ||
  { echo "FAIL: check-elf.sh does not reject the executable stack alone:"; echo "$elf"; failed=1; }
checksec=$(sh "$here/checksec.sh" "$copy")
[ "$(echo "$checksec" | grep '^FAIL')" = "FAIL: checksec reports nx other than yes" ] ||
  { echo "FAIL: checksec.sh does not reject the executable stack alone:"; echo "$checksec"; failed=1; }
[ "$failed" = 0 ] && echo "$copy, with an executable stack: rejected by check-elf.sh and checksec"
exit "$failed"
