#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Shows the ELF checks wrong files: for each row of the table, a copy of
# EXECUTABLE (or of its compile lines) lacking one property, which
# check-elf.sh and checksec.sh must reject for that reason alone.
# usage: wrong-elf.sh SCRATCH EXECUTABLE DEBIAN_ARCH static|dynamic|default COMPILE_COMMANDS_JSON
set -uf
scratch=$1 exe=$2 arch=$3 link=$4 commands=$5
here=$(dirname "$0")
mkdir -p "$scratch"

header=$(readelf -hW "$exe")
linked=static
readelf -dW "$exe" | grep -q NEEDED && linked=dynamic
word=8 big=
echo "$header" | grep -q 'Class: *ELF32' && word=4
echo "$header" | grep -q 'big endian' && big=yes

# get OFFSET SIZE, put OFFSET SIZE VALUE: an unsigned number in the file's
# byte order.
get() {
  od -An -v -tu1 -j "$1" -N "$2" "$copy" | awk -v big="$big" '
    { for (i = 1; i <= NF; i++) b[n++] = $i }
    END { v = 0; for (i = 0; i < n; i++) v = v * 256 + b[big ? i : n - 1 - i]; printf "%.0f\n", v }'
}
put() {
  awk -v value="$3" -v size="$2" -v big="$big" 'BEGIN {
    for (i = 0; i < size; i++) { b[i] = value % 256; value = int(value / 256) }
    for (i = 0; i < size; i++) printf "\\%03o", b[big ? size - 1 - i : i] }' |
    xargs -0 printf | dd of="$copy" bs=1 seek="$1" conv=notrunc 2>/dev/null
}
# The program header of SEGMENT, and the entry of the dynamic section with
# the tag TAG.
segment() {
  start=$(get $((word == 8 ? 32 : 28)) "$word") size=$(get $((word == 8 ? 54 : 42)) 2)
  index=$(readelf -lW "$copy" | awk -v name="$1" '/^Program Headers:/ { on = 1; next }
    on && $2 ~ /^0x/ { if ($1 == name) { print n; exit }; n++ }')
  [ -n "$index" ] && echo $((start + index * size))
}
entry() {
  at=$(readelf -lW "$copy" | awk '$1 == "DYNAMIC" { print $2 }')
  [ -n "$at" ] || return 1
  at=$((at))
  while tag=$(get "$at" "$word") && [ "$tag" != 0 ]; do
    [ "$tag" = "$1" ] && { echo "$at"; return 0; }
    at=$((at + 2 * word))
  done
  return 1
}

# The ways to make a wrong fixture: each changes the copy, or the copy of
# the compile lines, and fails when the file has nothing to change.
stack_flags() { at=$(segment GNU_STACK) && put $((at + (word == 8 ? 4 : 24))) 4 "$1"; }
drop_segment() { at=$(segment "$1") && put "$at" 4 0; }
elf_type() { put 16 2 "$1"; }
# An entry neither checker reads (the count of relative relocations, or
# MIPS's loader version) made one of TAG naming the C library's file.
spare_entry() {
  at=$(entry $DT_RELACOUNT || entry $DT_RELCOUNT || entry $DT_MIPS_RLD_VERSION) && needed=$(entry $DT_NEEDED) &&
    put "$at" "$word" "$1" && put $((at + word)) "$word" "$(get $((needed + word)) "$word")"
}
machine() { put 18 2 "$1"; }
clear_abi_flags() { put $((word == 8 ? 48 : 36)) 4 0; }
loader_renamed() { # the last letter of the loader's path made X
  at=$(segment INTERP) &&
    put $(($(get $((at + word)) "$word") + $(get $((at + (word == 8 ? 32 : 16))) "$word") - 2)) 1 88
}
main_without_endbr64() { # four NOPs at main
  main=$(readelf -sW "$copy" | awk '$8 == "main" { print "0x" $2; exit }')
  [ -n "$main" ] || return 1
  at=$(readelf -lW "$copy" | while read -r type offset address _ size _; do
    [ "$type" = LOAD ] && [ $((main)) -ge $((address)) ] && [ $((main)) -lt $((address + size)) ] &&
      echo $((main - address + offset))
  done)
  [ -n "$at" ] && put "$at" 4 2425393296
}
clear_bits() { at=$(entry "$1") && put $((at + word)) "$word" $(($(get $((at + word)) "$word") & ~$2)); }
hide_symbols() { # renames the symbols of the stack protector, as a strip would leave none
  grep -obUa '__stack_chk_' "$copy" | cut -d: -f1 | while read -r at; do
    printf q | dd of="$copy" bs=1 seek=$((at + 10)) conv=notrunc 2>/dev/null
  done
}
compiled_with() { sed "/\"command\": .*src\/main\.cpp/ s| -o | $1 -o |" "$commands" >"$lines"; }
compiled_last_with() { # the last compile line alone
  last=$(grep -nE '"command": .*src/main\.cpp' "$commands" | tail -n 1 | cut -d: -f1)
  [ -n "$last" ] && sed "$last s| -o | $1 -o |" "$commands" >"$lines"
}
compiled_nowhere() { sed '/"command": .*src\/main\.cpp/d' "$commands" >"$lines"; }
compiled_first_with() { sed "/\"command\": .*src\/main\.cpp/ s|\(\"command\": \"[^ ]*\) |\1 $1 |" "$commands" >"$lines"; }

# mistake | for | how the copy is made | what check-elf.sh says | what checksec.sh says ("-": it does not look)
# What they say is a pattern of the lines that start with FAIL: one line, or
# several joined by " / ".
copy=$exe
other_machine=183 # AArch64, or x86-64 for a file of AArch64
[ "$(get 18 2)" = 183 ] && other_machine=62
# A file of another machine has none of this one's ABI flags, and on x86-64
# its main does not begin with endbr64.
abi_flags=$(get $((word == 8 ? 48 : 36)) 4) also=
[ "$abi_flags" = 0 ] || also=" / for $arch, expected the flags '*', but the file has '*'"
[ "$arch" = amd64 ] && also="$also / main does not begin with endbr64"
DT_NEEDED=1 DT_RPATH=15 DT_RUNPATH=29 DT_FLAGS=30 DT_FLAGS_1=1879048187 DT_RELACOUNT=1879048185
DT_RELCOUNT=1879048186 DT_MIPS_RLD_VERSION=1879048193 DF_BIND_NOW=8 DF_1_NOW=1 DF_1_PIE=134217728
table="executable_stack | all | stack_flags 7 | executable stack | nx other than yes
no_stack_segment | all | drop_segment GNU_STACK | no GNU_STACK segment: the stack would be executable | nx other than yes
lazy_binding | all | clear_bits $DT_FLAGS $DF_BIND_NOW && clear_bits $DT_FLAGS_1 $DF_1_NOW | not bound immediately (partial RELRO only) | relro other than full
no_relro | all | drop_segment GNU_RELRO | no RELRO segment | relro other than full
not_position_independent | all | elf_type 2 | not position-independent (ELF type is not DYN) | pie other than yes
no_pie_flag | all | clear_bits $DT_FLAGS_1 $DF_1_PIE | no PIE flag in the dynamic section | -
rpath | dynamic | spare_entry $DT_RPATH | has an RPATH or RUNPATH | rpath other than no
runpath | dynamic | spare_entry $DT_RUNPATH | has an RPATH or RUNPATH | runpath other than no
a_second_library | dynamic | spare_entry $DT_NEEDED | needs 'libc.so.6 libc.so.6', not the C library alone | -
another_loader | dynamic | loader_renamed | for $arch, the loader is *, but the file names '*X' | -
another_machine | all | machine $other_machine | for $arch, expected *, but the file is *$also | -
no_canary_symbols | static | hide_symbols | - | canary other than yes
stack_protector_undone | all | compiled_with -fno-stack-protector | compiled without -fstack-protector-strong | -
stack_protector_weak | all | compiled_with -fstack-protector | compiled without -fstack-protector-strong | -
stack_clash_protection_undone | all | compiled_with -fno-stack-clash-protection | compiled without -fstack-clash-protection | -
stack_clash_protection_undone_on_one_line | all | compiled_last_with -fno-stack-clash-protection | compiled without -fstack-clash-protection | -
no_compile_line | all | compiled_nowhere | no compile line for src/main.cpp in * | -
fortify_undone | all | compiled_with -U_FORTIFY_SOURCE | compiled without _FORTIFY_SOURCE=3 | -
fortify_2 | all | compiled_with -D_FORTIFY_SOURCE=2 | compiled without _FORTIFY_SOURCE=3 | -
fortify_without_a_level | all | compiled_with -D_FORTIFY_SOURCE | compiled without _FORTIFY_SOURCE=3 | -
fortify_undone_as_two_words | all | compiled_with '-U _FORTIFY_SOURCE' | compiled without _FORTIFY_SOURCE=3 | -
fortify_undone_in_a_preprocessor_list | all | compiled_with -Wp,-DGREET,-U_FORTIFY_SOURCE | compiled without _FORTIFY_SOURCE=3 | -
fortify_undone_by_the_preprocessor_first | all | compiled_first_with '-Xpreprocessor -U_FORTIFY_SOURCE' | compiled without _FORTIFY_SOURCE=3 | -
assertions_undone_by_the_preprocessor_first | all | compiled_first_with -Wp,-U_GLIBCXX_ASSERTIONS | compiled without _GLIBCXX_ASSERTIONS | -
not_optimised | all | compiled_with -O0 | compiled without optimisation, which fortification needs | -
assertions_undone | all | compiled_with -U_GLIBCXX_ASSERTIONS | compiled without _GLIBCXX_ASSERTIONS | -"
[ "$abi_flags" = 0 ] || table="$table
abi_flags_cleared | all | clear_abi_flags | for $arch, expected the flags '*', but the file has '' | -"
[ "$arch" = amd64 ] && table="$table
main_without_endbr64 | all | main_without_endbr64 | main does not begin with endbr64 | -
branch_protection_undone | all | compiled_with -fcf-protection=none | compiled without -fcf-protection=full | -
branch_protection_of_jumps_only | all | compiled_with -fcf-protection=branch | compiled without -fcf-protection=full | -"

failed=0
fail() { echo "FAIL: $*"; failed=1; }
# says CHECKER EXPECTED OUTPUT: the checker failed with the expected line alone.
says() {
  if [ "$2" = - ]; then
    [ -z "$(echo "$3" | grep '^FAIL')" ] || fail "$mistake: $1 rejects it, for a reason it should not see:
$3"
  else
    fails=$(echo "$3" | grep '^FAIL')
    [ "$(echo "$fails" | wc -l)" = "$(echo "$2" | wc -l)" ] ||
      fail "$mistake: $1 rejects it for other reasons as well:
$3"
    case $fails in
    "FAIL: "$2) ;;
    *) fail "$mistake: $1 does not say \"$2\":
$3" ;;
    esac
  fi
}
while IFS='|' read -r mistake kind how elf checksec; do
  mistake=$(echo $mistake) kind=$(echo $kind) elf=$(echo $elf) checksec=$(echo $checksec)
  [ "$checksec" = - ] || checksec="checksec reports $checksec"
  elf=$(echo "$elf" | sed 's| / |\nFAIL: |g') checksec=$(echo "$checksec" | sed 's| / |\nFAIL: |g')
  [ "$kind" = all ] || [ "$kind" = "$linked" ] || continue
  copy=$scratch/$mistake lines=$scratch/$mistake.json
  cp "$exe" "$copy" && cp "$commands" "$lines"
  eval "$how" || { fail "$mistake: $exe has nothing for '$how' to change"; continue; }
  cmp -s "$exe" "$copy" && cmp -s "$commands" "$lines" && { fail "$mistake: '$how' changed nothing"; continue; }
  says check-elf.sh "$elf" "$(sh "$here/check-elf.sh" "$copy" "$arch" "$link" "$lines" 2>&1)"
  cmp -s "$exe" "$copy" || says checksec.sh "$checksec" "$(sh "$here/checksec.sh" "$copy")"
  [ "$failed" = 0 ] && echo "$mistake: rejected"
done <<END
$table
END
exit "$failed"
