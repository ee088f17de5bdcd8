#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Signs greet.exe as a release does: a throwaway CA and code-signing
# certificate (openssl), the windows preset with GREET_SIGNING_CERT and
# GREET_SIGNING_KEY, then checks the signed greet.exe of the zip: osslsigncode
# verifies it against that CA, a flipped byte fails verification, it runs
# under Wine and passes the image check, and the detached greet.exe.sig
# attached to the greet.exe of another, unsigned build gives the same file.
# usage: signing.sh SOURCE_DIR WORK_DIR UNSIGNED_WINDOWS_BUILD LICENSE VERSION PYTHON3
set -u
src=$1 work=$2 unsigned=$3 licence=$4 version=$5 python=$6
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../the-line.sh"
rm -rf "$work"
mkdir -p "$work/ca"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
run() { "$@" >>"$work/log" 2>&1 || { cat "$work/log"; echo "FAIL: $*"; exit 1; }; }

ca=$work/ca
run openssl req -x509 -newkey rsa:2048 -nodes -keyout "$ca/ca.key" -out "$ca/ca.pem" -days 2 \
  -subj "/CN=greet test CA" -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign
run openssl req -newkey rsa:2048 -nodes -keyout "$ca/signer.key" -out "$ca/signer.csr" -subj "/CN=greet test signer"
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >"$ca/ext"
run openssl x509 -req -in "$ca/signer.csr" -CA "$ca/ca.pem" -CAkey "$ca/ca.key" -CAcreateserial -days 2 \
  -extfile "$ca/ext" -out "$ca/signer.pem"
cat "$ca/signer.pem" "$ca/ca.pem" >"$ca/chain.pem"

run env -u CFLAGS -u CXXFLAGS -u LDFLAGS cmake -S "$src" -B "$work/build" --preset windows -DGREET_TEST_KIT=OFF \
  -DGREET_SIGNING_CERT="$ca/chain.pem" -DGREET_SIGNING_KEY="$ca/signer.key"
run cmake --build "$work/build"
run cpack --config "$work/build/CPackConfig.cmake" -B "$work/signed"
run cpack --config "$unsigned/CPackConfig.cmake" -B "$work/unsigned"
zip=greet-$version-win32.zip
unzip -p "$work/signed/$zip" "greet-$version-win32/greet.exe" >"$work/greet.exe"
unzip -p "$work/unsigned/$zip" "greet-$version-win32/greet.exe" >"$work/unsigned.exe"
[ -f "$work/signed/greet.exe.sig" ] || fail "no greet.exe.sig beside the signed zip"

# osslsigncode exits 0 even when a check fails: its lines say.
osslsigncode verify -CAfile "$ca/ca.pem" -in "$work/greet.exe" >"$work/verify" 2>&1
grep -qx 'Signature verification: ok' "$work/verify" && ! grep -qi 'failed' "$work/verify" &&
  [ "$(tail -n 1 "$work/verify")" = Succeeded ] || { cat "$work/verify"; fail "the signature does not verify"; }
grep -q 'Message digest algorithm  : SHA256' "$work/verify" || fail "the signature's digest is not SHA-256"

cp "$work/greet.exe" "$work/flipped.exe"
printf '\220' | dd of="$work/flipped.exe" bs=1 seek=2000 conv=notrunc 2>/dev/null
osslsigncode verify -CAfile "$ca/ca.pem" -in "$work/flipped.exe" >"$work/verify-flipped" 2>&1
grep -qx 'Signature verification: ok' "$work/verify-flipped" && fail "a greet.exe with a byte changed still verifies"

osslsigncode attach-signature -sigin "$work/signed/greet.exe.sig" -CAfile "$ca/ca.pem" \
  -in "$work/unsigned.exe" -out "$work/attached.exe" >>"$work/log" 2>&1
cmp "$work/attached.exe" "$work/greet.exe" ||
  fail "the signature attached to an unsigned build is not the signed greet.exe"

"$here/wine.sh" "$work/greet.exe" | is_the_line crlf ||
  fail "the signed greet.exe does not print Hello CR LF"
"$python" "$here/check-pe.py" "$work/greet.exe" "$work/build/compile_commands.json" \
  "$work/build/greet.exe.linked" "$version" "$licence" || failed=1
[ "$failed" = 0 ] && echo "signed, verified against the CA, reproducible with the detached signature; runs"
exit "$failed"
