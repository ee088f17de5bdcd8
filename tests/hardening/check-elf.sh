#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Checks the hardening of an ELF executable: in the file where it leaves a
# mark, on its compile line where it does not (main has no array, so the
# stack protector adds no canary, and fortification has nothing to replace).
# usage: check-elf.sh EXECUTABLE DEBIAN_ARCH static|dynamic|default COMPILE_COMMANDS_JSON
# (default: a static PIE where cmake/architectures.txt says one links)
set -u
exe=$1 arch=$2 link=$3 commands=$4
here=$(dirname "$0")
failed=0
fail() { echo "FAIL: $*"; failed=1; }

header=$(readelf -hW "$exe") dynamic=$(readelf -dW "$exe") segments=$(readelf -lW "$exe")
# The file is what Debian's system of that architecture runs: class, byte
# order, machine and ABI flags, and a dynamic one names Debian's loader.
facts=$(awk -F ' *[|] *' -v arch="$arch" '$1 == arch { print $2 " " $3 " " $4 "|" $5 "|" $6 }' \
  "$here/elf-facts.txt")
[ -n "$facts" ] || fail "$arch is not in elf-facts.txt"
expected=${facts%%|*} expected_flags=${facts#*|} loader=${facts##*|}
expected_flags=${expected_flags%|*}
seen=$(echo "$header" | sed -n 's/^ *Class: *//p; s/^ *Data: *.* \([a-z]*\) endian$/\1/p; s/^ *Machine: *//p' | paste -sd ' ')
[ "$seen" = "$expected" ] || fail "for $arch, expected $expected, but the file is $seen"
flags=$(echo "$header" | sed -n 's/^ *Flags: *0x[0-9a-f]*,* *//p')
[ "$flags" = "$expected_flags" ] || fail "for $arch, expected the flags '$expected_flags', but the file has '$flags'"
interp=$(echo "$segments" | sed -n 's/.*\[Requesting program interpreter: \(.*\)\]$/\1/p')
needed=$(echo "$dynamic" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | paste -sd ' ')
if [ "$link" = default ]; then
  link=$(sh "$here/../../tools/architectures" name static-pie |
    awk -v arch="$arch" '$1 == arch { print ($2 == "yes" ? "static" : "dynamic") }')
fi
case $link in
static)
  [ -z "$interp$needed" ] || fail "not a static PIE: it names the loader '$interp' and needs '$needed'" ;;
dynamic)
  [ "$interp" = "$loader" ] || fail "for $arch, the loader is $loader, but the file names '$interp'"
  # Linked as needed: the C library alone.
  [ "$needed" = libc.so.6 ] || fail "needs '$needed', not the C library alone" ;;
*) fail "link '$link' is neither static nor dynamic" ;;
esac
echo "$header" | grep -q 'Type: *DYN' || fail "not position-independent (ELF type is not DYN)"
echo "$dynamic" | grep -q 'FLAGS_1.*PIE' || fail "no PIE flag in the dynamic section"
echo "$segments" | grep -q GNU_RELRO || fail "no RELRO segment"
echo "$dynamic" | grep -Eq 'BIND_NOW|FLAGS_1.*NOW' || fail "not bound immediately (partial RELRO only)"
stack=$(echo "$segments" | awk '$1 == "GNU_STACK" { print $7 }')
case $stack in
RW) ;;
"") fail "no GNU_STACK segment: the stack would be executable" ;;
*) fail "executable stack" ;;
esac
echo "$dynamic" | grep -Eq 'RPATH|RUNPATH' && fail "has an RPATH or RUNPATH"

# Every compile line of src/main.cpp must end each family of flags with the
# one expected: a flag that a later one on the line undoes does not count.
# (Where the source path holds a space, the compile line quotes it.)
compile=$(grep -E '"command": .*src/main\.cpp(\\")?",?$' "$commands")
[ -n "$compile" ] || fail "no compile line for src/main.cpp in $commands"
# The flags of a line in the order the compiler takes them: gcc and clang
# hand the preprocessor what -Wp, (a list) and -Xpreprocessor pass after
# every -D and -U, wherever they stand; -D NAME and -U NAME are one flag.
in_order() {
  printf '%s\n' "$1" | tr -s ' ' '\n' | awk '
    passed { late[n++] = $0; passed = 0; next }
    /^-Xpreprocessor$/ { passed = 1; next }
    /^-Wp,/ { k = split(substr($0, 5), list, ","); for (i = 1; i <= k; i++) late[n++] = list[i]; next }
    { print }
    END { for (i = 0; i < n; i++) print late[i] }' |
    awk 'named { print named $0; named = ""; next } /^-[DU]$/ { named = $0; next } { print }'
}
last_is() { # FAMILY EXPECTED: extended regular expressions for one word
  [ -n "$compile" ] || return 0
  echo "$compile" | while IFS= read -r line; do
    in_order "$line" | grep -Ex -- "$1" | tail -n 1 | grep -Eqx -- "$2" || echo undone
  done | grep -q undone && return 1
  return 0
}
last_is '-f(no-)?stack-protector(-all|-strong|-explicit)?' '-fstack-protector-strong' ||
  fail "compiled without -fstack-protector-strong"
last_is '-f(no-)?stack-clash-protection' '-fstack-clash-protection' || fail "compiled without -fstack-clash-protection"
last_is '-[UD]_FORTIFY_SOURCE(=[0-9]+)?' '-D_FORTIFY_SOURCE=3' || fail "compiled without _FORTIFY_SOURCE=3"
last_is '-O.*' '-O[23s]' || fail "compiled without optimisation, which fortification needs"
last_is '-[UD]_GLIBCXX_ASSERTIONS(=.*)?' '-D_GLIBCXX_ASSERTIONS' || fail "compiled without _GLIBCXX_ASSERTIONS"
cet=
if [ "$arch" = amd64 ]; then
  last_is '-fcf-protection(=[a-z]+)?' '-fcf-protection(=full)?' || fail "compiled without -fcf-protection=full"
  objdump -d --disassemble=main "$exe" | grep -A1 '<main>:' | grep -q endbr64 ||
    fail "main does not begin with endbr64"
  # The kernel enforces CET only when every object linked in carries the
  # property, which Debian 12's C runtime does not: say what the file shows.
  cet=$(readelf -nW "$exe" | sed -n 's/.*x86 feature: //p')
  cet=", CET branch targets (file property: ${cet:-none})"
fi

[ "$failed" = 0 ] && echo "$exe: $seen${flags:+ ($flags)}, $link PIE${interp:+ with $interp}, full RELRO, non-executable stack, no RPATH, needs ${needed:-nothing}," \
  "stack protector, stack clash protection, fortify 3, C++ library assertions$cet"
exit "$failed"
