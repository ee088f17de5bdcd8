#!/bin/sh
# Checks that greet.exe is a hardened 32-bit x86 console program that runs on
# a bare Windows: ASLR with its relocations kept, DEP, the stack protector and
# fortify on its compile line, and no DLL beyond those of Windows itself.
# usage: check-pe.sh EXECUTABLE COMPILE_COMMANDS_JSON
set -u
exe=$1 commands=$2
failed=0
fail() { echo "FAIL: $*"; failed=1; }

headers=$(objdump -p "$exe") sections=$(objdump -h "$exe")
echo "$headers" | grep -q 'file format pei-i386' || fail "not a PE image for Intel 80386"
echo "$headers" | grep -q 'Magic.*(PE32)' || fail "not PE32"
echo "$headers" | grep -q 'Subsystem.*(Windows CUI)' || fail "not a console program"
echo "$headers" | grep -q 'DYNAMIC_BASE' || fail "DYNAMIC_BASE not set"
echo "$headers" | grep -q 'NX_COMPAT' || fail "NX_COMPAT not set"
echo "$headers" | grep -q 'relocations stripped' && fail "relocations stripped: the loader cannot move it"
echo "$sections" | grep -q '\.reloc' || fail "no .reloc section"
dlls=$(echo "$headers" | sed -n 's/.*DLL Name: //p')
for dll in $dlls; do
  case $dll in
    KERNEL32.dll | msvcrt.dll | ADVAPI32.dll) ;;
    *) fail "imports $dll, which a bare Windows does not have" ;;
  esac
done
# Every compile line of src/main.cpp must carry the flag.
compile=$(grep '"command": .*src/main\.cpp"' "$commands")
[ -n "$compile" ] || fail "no compile line for src/main.cpp in $commands"
each_compile() { ! echo "$compile" | grep -Evq -- "$1"; }
each_compile '-fstack-protector-strong' || fail "compiled without -fstack-protector-strong"
each_compile '-D_FORTIFY_SOURCE=[23]' || fail "compiled without _FORTIFY_SOURCE"

[ "$failed" = 0 ] && echo "$exe: PE32 x86 console, DYNAMIC_BASE, NX_COMPAT, .reloc, imports only" $dlls
exit "$failed"
