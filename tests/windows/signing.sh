#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Signs greet.exe as a release does: a throwaway CA, a code-signing
# certificate with an encrypted key and a time-stamping server of its own
# (tsa.py), the windows preset with GREET_SIGNING_CERT, GREET_SIGNING_KEY,
# GREET_SIGNING_PASSFILE and GREET_TIMESTAMP_URL; then checks the signed
# greet.exe of the zip: osslsigncode verifies it and its time stamp against
# that CA, a flipped byte fails verification, it runs under Wine and passes
# the image check, and the detached greet.exe.sig attached to the greet.exe
# of another, unsigned build gives the same file. Then packages the Windows
# build with the kit: signed (the passphrase in a file with CR LF line
# ends), greet-tests.exe is signed too; unsigned into the same folder, the
# signatures of the run before are gone; and each of a table of bad inputs
# stops packaging with one line that says why, leaving no package or
# signature, of the run before or its own, while a certificate with no
# extended key usage signs.
# The SBOM of the signed zip describes the signed greet.exe.
# The signed release with the kit, rebuilt from the source tarball with
# GREET_SIGNATURES naming its signatures, gives the same files; a signature
# of another program, truncated or changed, one missing, or a time stamp
# that GREET_TIMESTAMP_CA does not trust, is refused as a bad input is.
# usage: signing.sh SOURCE_DIR WORK_DIR WINDOWS_BUILD_WITH_KIT LICENSE VERSION PYTHON3 SBOM_MODULES
set -u
src=$1 work=$2 unsigned=$3 licence=$4 version=$5 python=$6 modules=$7
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../is-the-line.sh"
rm -rf "$work"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
run() { "$@" >>"$work/log" 2>&1 || { cat "$work/log"; echo "FAIL: $*"; exit 1; }; }

# The certificates, keys and passphrases, as a user's may be, in a folder
# whose name holds spaces and letters that are not ASCII.
ca="$work/clés et certificats"
mkdir -p "$ca"
run openssl req -x509 -newkey rsa:2048 -nodes -keyout "$ca/ca.key" -out "$ca/ca.pem" -days 2 \
  -subj "/CN=greet test CA" -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign
# certify NAME DAYS [USAGE]: NAME.key and NAME.pem, certified by the CA for
# DAYS (-1: expired) for the extended key USAGE (without: no extended key
# usage, valid for every purpose), and NAME-chain.pem.
certify() {
  run openssl req -newkey rsa:2048 -nodes -keyout "$ca/$1.key" -out "$ca/$1.csr" -subj "/CN=greet test $1"
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n%s' "${3:+extendedKeyUsage=critical,$3
}" >"$ca/$1.ext"
  run openssl x509 -req -in "$ca/$1.csr" -CA "$ca/ca.pem" -CAkey "$ca/ca.key" -CAcreateserial -days "$2" \
    -extfile "$ca/$1.ext" -out "$ca/$1.pem"
  cat "$ca/$1.pem" "$ca/ca.pem" >"$ca/$1-chain.pem"
}
certify signer 2 codeSigning
certify expired -1 codeSigning
certify tsa 2 timeStamping
certify server 2 serverAuth
certify any-use 2
run openssl req -newkey rsa:2048 -nodes -keyout "$ca/other.key" -out "$ca/other.csr" -subj "/CN=other"
echo 'a passphrase' >"$ca/pass"
printf 'a passphrase\r\n' >"$ca/pass-crlf"
echo 'not the passphrase' >"$ca/wrong-pass"
run openssl pkey -in "$ca/signer.key" -aes256 -passout "file:$ca/pass" -out "$ca/encrypted.key"

# The time-stamping server, until the end.
echo 01 >"$ca/tsa-serial"
cat >"$ca/tsa.cnf" <<END
[tsa]
default_tsa = greet
[greet]
serial = $ca/tsa-serial
signer_cert = $ca/tsa.pem
signer_key = $ca/tsa.key
certs = $ca/ca.pem
signer_digest = sha256
default_policy = 1.3.6.1.4.1.99999.1
digests = sha256
ess_cert_id_alg = sha256
END
"$python" "$here/tsa.py" "$ca/tsa.cnf" "$work/tsa-url" 2>>"$work/log" &
tsa=$!
trap 'kill $tsa' EXIT
for _ in $(seq 100); do
  [ -s "$work/tsa-url" ] && break
  sleep 0.1
done
url=$(cat "$work/tsa-url") || exit 1

run env -u CFLAGS -u CXXFLAGS -u LDFLAGS cmake -S "$src" -B "$work/build" --preset windows -DGREET_TEST_KIT=OFF \
  -DGREET_SIGNING_CERT="$ca/signer-chain.pem" -DGREET_SIGNING_KEY="$ca/encrypted.key" \
  -DGREET_SIGNING_PASSFILE="$ca/pass" -DGREET_TIMESTAMP_URL="$url" -DGREET_TIMESTAMP_CA="$ca/ca.pem"
run cmake --build "$work/build"
run cpack --config "$work/build/CPackConfig.cmake" -B "$work/signed"
run cpack --config "$unsigned/CPackConfig.cmake" -B "$work/unsigned"
zip=greet-$version-win32.zip
unzip -p "$work/signed/$zip" "greet-$version-win32/greet.exe" >"$work/greet.exe"
unzip -p "$work/unsigned/$zip" "greet-$version-win32/greet.exe" >"$work/unsigned.exe"
[ -f "$work/signed/greet.exe.sig" ] || fail "no greet.exe.sig beside the signed zip"

# verify EXE: osslsigncode exits 0 even when a check fails; its lines say.
verify() {
  osslsigncode verify -CAfile "$ca/ca.pem" -TSA-CAfile "$ca/ca.pem" -in "$1" >"$1.verify" 2>&1
  grep -qx 'Signature verification: ok' "$1.verify" && ! grep -qi 'failed' "$1.verify" &&
    [ "$(tail -n 1 "$1.verify")" = Succeeded ]
}
verify "$work/greet.exe" || { cat "$work/greet.exe.verify"; fail "the signature does not verify"; }
grep -q 'Message digest algorithm  : SHA256' "$work/greet.exe.verify" || fail "the signature's digest is not SHA-256"
grep -qx 'Timestamp Server Signature verification: ok' "$work/greet.exe.verify" &&
  grep -q 'Timestamp time: ' "$work/greet.exe.verify" || fail "the signature carries no time stamp that verifies"

cp "$work/greet.exe" "$work/flipped.exe"
printf '\220' | dd of="$work/flipped.exe" bs=1 seek=2000 conv=notrunc 2>/dev/null
verify "$work/flipped.exe" && fail "a greet.exe with a byte changed still verifies"

osslsigncode attach-signature -sigin "$work/signed/greet.exe.sig" -CAfile "$ca/ca.pem" \
  -in "$work/unsigned.exe" -out "$work/attached.exe" >>"$work/log" 2>&1
cmp "$work/attached.exe" "$work/greet.exe" ||
  fail "the signature attached to an unsigned build is not the signed greet.exe"

"$here/wine.sh" "$work/greet.exe" | is_the_line crlf ||
  fail "the signed greet.exe does not print Hello CR LF"
"$python" "$here/check-pe.py" "$work/greet.exe" "$work/build/compile_commands.json" \
  "$work/build/greet.exe.linked" "$version" "$licence" || failed=1

# The Windows build with the kit, signed when packaging: both programs.
# package DIR SETTING=VALUE...: cpack of that build into DIR, with those
# settings of signing (CPACK_GREET_SETTING) after the usual ones.
package() {
  out=$1
  shift
  for setting; do
    set -- "$@" -D "CPACK_GREET_$setting"
    shift
  done
  cpack --config "$unsigned/CPackConfig.cmake" -B "$out" -D "CPACK_GREET_SIGNING_CERT=$ca/signer-chain.pem" \
    -D "CPACK_GREET_SIGNING_KEY=$ca/signer.key" -D "CPACK_GREET_TIMESTAMP_URL=" "$@" >"$out.log" 2>&1
}
package "$work/kit" SIGNING_KEY="$ca/encrypted.key" SIGNING_PASSFILE="$ca/pass-crlf" TIMESTAMP_URL="$url" \
  TIMESTAMP_CA="$ca/ca.pem" || { cat "$work/kit.log"; fail "the release with the kit was not signed"; }
unzip -p "$work/kit/greet-$version-win32-tests.zip" "greet-$version-win32/greet-tests.exe" >"$work/greet-tests.exe"
verify "$work/greet-tests.exe" || fail "greet-tests.exe is not signed, or its signature does not verify"
[ -f "$work/kit/greet-tests.exe.sig" ] || fail "no greet-tests.exe.sig beside the signed zips"
sh "$here/../packages/check-sbom.sh" "$work/kit/greet-$version-win32.zip" "$unsigned/greet.exe.linked" "$src" \
  "$modules" win32 >"$work/sbom.log" || { cat "$work/sbom.log"; fail "the SBOM of the signed zip does not describe it"; }
# Every file of the release has its checksum.
for file in "$work/kit"/*.zip "$work/kit"/*.sig; do
  (cd "$work/kit" && sha256sum --status -c "${file##*/}.sha256") || fail "${file##*/} has no checksum that holds"
done

# The release rebuilt from its source tarball alone, made from a copy (the
# checkout may hold work in progress), with its signatures: the same files.
run sh "$here/../copy-source.sh" "$src" "$work/copy" "$(dirname "$unsigned")"
run sh "$work/copy/tools/dist" "$work"
run mkdir "$work/rebuild"
run tar -xzf "$work/greet-$version.tar.gz" -C "$work/rebuild"
rebuilt=$work/rebuild/greet-$version
if (cd "$rebuilt" && env -u CFLAGS -u CXXFLAGS -u LDFLAGS cmake --preset windows -DGREET_SIGNATURES="$work/kit" \
  -DGREET_TIMESTAMP_CA="$ca/ca.pem" && env -u CFLAGS -u CXXFLAGS -u LDFLAGS cmake --workflow --preset windows) \
  >"$work/rebuild.log" 2>&1; then
  for file in "$work/kit"/*.*; do
    cmp "$file" "$rebuilt/build/windows/${file##*/}" || fail "${file##*/} rebuilt is not the release's"
  done
else
  cat "$work/rebuild.log"
  fail "the release was not rebuilt from its source tarball and signatures"
fi

cp -R "$work/kit" "$work/unsigned-after"
package "$work/unsigned-after" SIGNING_CERT= SIGNING_KEY= ||
  { cat "$work/unsigned-after.log"; fail "the release with the kit was not packaged unsigned"; }
left=$(cd "$work/unsigned-after" && ls ./*.sig ./*.sig.sha256 2>/dev/null)
[ -z "$left" ] || fail "an unsigned run left the signatures of the signed run before: $left"

# Folders of the release's signatures, each with one wrong.
sigs=$work/signatures
for wrong in another_program truncated changed without_the_kit; do
  mkdir -p "$sigs/$wrong"
  cp "$work/kit"/*.exe.sig "$sigs/$wrong"
done
cp "$work/kit/greet-tests.exe.sig" "$sigs/another_program/greet.exe.sig"
head -c 1000 "$work/kit/greet.exe.sig" >"$sigs/truncated/greet.exe.sig"
rm "$sigs/without_the_kit/greet-tests.exe.sig"
# A byte in the middle of the signer's own signature, the first value of
# RSA's 256 bytes in it.
at=$(openssl asn1parse -inform DER -in "$sigs/changed/greet.exe.sig" |
  awk '/ l= *256 prim: OCTET STRING/ { split($1, offset, ":"); sub("hl=", "", $2); print offset[1] + $2 + 128; exit }')
printf '\125' | dd of="$sigs/changed/greet.exe.sig" bs=1 seek="$at" conv=notrunc 2>/dev/null
# What a rebuild sets instead of signing.
attach="SIGNING_CERT=|SIGNING_KEY=|TIMESTAMP_CA=$ca/ca.pem|SIGNATURES="

# Each bad input stops packaging, with one line that says why, and leaves
# no package or signature in the folder, of the run before or its own, nor
# anything in CPack's staging folder. A row without a reason is a good input,
# which signs both programs. The settings of a row are separated by |, as
# paths may hold spaces.
while IFS='|' read -r name reason settings; do
  cp -R "$work/kit" "$work/$name"
  IFS='|'
  # shellcheck disable=SC2086 # split at |
  set -- $settings
  unset IFS
  if [ -z "$reason" ]; then
    package "$work/$name" "$@" && [ -f "$work/$name/greet.exe.sig" ] && [ -f "$work/$name/greet-tests.exe.sig" ] ||
      { cat "$work/$name.log"; fail "$name: not signed"; }
    continue
  fi
  if package "$work/$name" "$@"; then
    fail "$name: packaging did not stop"
    continue
  fi
  said=$(grep -c 'signing greet.exe failed: ' "$work/$name.log")
  grep -q "signing greet.exe failed: .*$reason" "$work/$name.log" && [ "$said" = 1 ] ||
    { cat "$work/$name.log"; fail "$name: not one line saying \"signing greet.exe failed: ...$reason...\""; }
  grep -q 'routines' "$work/$name.log" && fail "$name: OpenSSL's messages are shown"
  grep -q 'Call Stack' "$work/$name.log" && fail "$name: CMake's call stack is shown"
  # CPack goes on to zip what its staging folder holds, which is then nothing.
  left=$(cd "$work/$name" && ls ./*.zip ./*.sha256 ./*.sig 2>/dev/null
    find _CPack_Packages -type f ! -name '*.zip' 2>/dev/null
    find _CPack_Packages -name '*.zip' -exec sh -c 'unzip -Z1 "$1" >/dev/null 2>&1 && echo "$1"' sh {} \;)
  [ -z "$left" ] || fail "$name: left in the folder: $left"
done <<END
for_every_purpose||SIGNING_CERT=$ca/any-use-chain.pem|SIGNING_KEY=$ca/any-use.key
expired|expired|SIGNING_CERT=$ca/expired-chain.pem|SIGNING_KEY=$ca/expired.key
not_for_code_signing|is not for code signing, only for: TLS Web Server Authentication|SIGNING_CERT=$ca/server-chain.pem|SIGNING_KEY=$ca/server.key
another_key|is not the key of the certificate|SIGNING_KEY=$ca/other.key
swapped|is not a private key|SIGNING_CERT=$ca/signer.key|SIGNING_KEY=$ca/signer-chain.pem
no_chain|does not verify against its chain|SIGNING_CERT=$ca/signer.pem
encrypted_without_passphrase|is encrypted|SIGNING_KEY=$ca/encrypted.key
wrong_passphrase|does not open with the passphrase|SIGNING_KEY=$ca/encrypted.key|SIGNING_PASSFILE=$ca/wrong-pass
unreachable_time_stamp_server|gave no time stamp for greet.exe|TIMESTAMP_URL=http://127.0.0.1:9/
silent_time_stamp_server|time-stamp server ${url}silent did not answer within|TIMESTAMP_URL=${url}silent
time_stamp_server_fails_later|gave no time stamp for greet-tests.exe|TIMESTAMP_URL=${url}once|TIMESTAMP_CA=$ca/ca.pem
time_stamp_of_another_authority|time stamp of greet.exe does not verify against GREET_TIMESTAMP_CA, /etc/ssl/certs/ca-certificates.crt: .*certificate|TIMESTAMP_URL=$url
attached_in_the_release_folder||${attach}$work/attached_in_the_release_folder
attached_signature_of_another_program|greet.exe.sig is not the signature of this greet.exe: it signs a file of other bytes|$attach$sigs/another_program
attached_truncated_signature|greet.exe.sig is not a signature|$attach$sigs/truncated
attached_changed_signature|the signature of greet.exe does not verify|$attach$sigs/changed
attached_without_greet_tests_sig|no greet-tests.exe.sig in|$attach$sigs/without_the_kit
attached_time_stamp_of_another_authority|time stamp of greet.exe does not verify against GREET_TIMESTAMP_CA|${attach}$work/kit|TIMESTAMP_CA=/etc/ssl/certs/ca-certificates.crt
END
[ "$failed" = 0 ] && echo "signed and time-stamped, verified against the CA, reproducible with the detached signature; runs; the kit signed; rebuilt byte for byte from the source tarball and the signatures; an unsigned run leaves no signature; every bad input refused"
exit "$failed"
