#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Signs the release tarballs with OpenPGP as a release does, with throwaway
# keys in a keyring of the test's own: tools/dist's source tarball and
# CPack's .tar.gz of BUILD_TREE each get an armoured .asc, with its
# checksum, that gpg verifies; and each of a table of wrong inputs (a key
# without its secret here, an expired key, a wrong passphrase) is refused in
# one line that says why, leaving no tarball and no signature, but a key that
# signs with a subkey, whose signatures verify as its primary key's. No
# gpg-agent is left running.
# usage: openpgp.sh SOURCE_DIR BUILD_TREE WORK_DIR VERSION
set -u
src=$1 tree=$2 work=$3 version=$4
rm -rf "$work" && mkdir -p "$work"
# Without /run/user/UID, gpg-agent's sockets go into the keyring's folder,
# and a socket's name holds 107 bytes: the keyrings live in a short folder
# of the system's temporary one. With it, the agent's folder there goes too.
keyrings=$(env -u TMPDIR mktemp -d)
trap 'for home in "$keyrings"/*; do GNUPGHOME=$home gpgconf --kill all; GNUPGHOME=$home gpgconf --remove-socketdir; done 2>/dev/null
  rm -rf "$keyrings"' EXIT
export GNUPGHOME="$keyrings/keys"
mkdir -m 700 "$GNUPGHOME"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
key() { gpg --batch --pinentry-mode loopback --passphrase "$2" --quick-gen-key "$1" ed25519 sign "$3" 2>>"$work/log"; }
key 'greet release <release@example.org>' 'a passphrase' 2d
# Made on another day than it expired, so that its refusal shows which date it read.
gpg --faked-system-time 20200101T120000 --batch --passphrase '' --quick-gen-key 'greet expired <expired@example.org>' \
  ed25519 sign 2d 2>>"$work/log"
# A primary key that only certifies, and a subkey that signs.
gpg --batch --passphrase '' --quick-gen-key 'greet subkey <subkey@example.org>' ed25519 cert 2d 2>>"$work/log"
primary=$(gpg --with-colons --list-keys subkey@example.org 2>>"$work/log" | awk -F: '$1 == "fpr" { print $10; exit }')
gpg --batch --passphrase '' --quick-add-key "$primary" ed25519 sign 2d 2>>"$work/log"
signing=$(gpg --with-colons --list-keys subkey@example.org 2>>"$work/log" | awk -F: '$1 == "fpr" { n++ } $1 == "fpr" && n == 2 { print $10 }')
echo 'a passphrase' >"$work/pass"
echo 'not the passphrase' >"$work/wrong-pass"
# Another keyring's key, whose public part alone is here.
mkdir -m 700 "$keyrings/other" &&
  GNUPGHOME="$keyrings/other" gpg --batch --passphrase '' --quick-gen-key 'other <other@example.org>' ed25519 sign 2d 2>>"$work/log" &&
  GNUPGHOME="$keyrings/other" gpg --export other@example.org | gpg --batch --import 2>>"$work/log"
GNUPGHOME="$keyrings/other" gpgconf --kill all
# No passphrase that the agent kept from making the keys.
gpgconf --reload gpg-agent
sleep 1

sh "$src/tests/copy-source.sh" "$src" "$work/source" "$work" && src=$work/source

mkdir "$work/dist"
GREET_OPENPGP_KEY=release@example.org GREET_OPENPGP_PASSFILE="$work/pass" "$src/tools/dist" "$work/dist" >/dev/null ||
  fail "tools/dist did not sign"
cpack --config "$tree/CPackConfig.cmake" -B "$work/cpack" -D CPACK_GREET_OPENPGP_KEY=release@example.org \
  -D "CPACK_GREET_OPENPGP_PASSFILE=$work/pass" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "CPack did not sign"; }
for tarball in "$work/dist/greet-$version.tar.gz" "$work/cpack/greet-$version-Linux.tar.gz"; do
  gpg --batch --status-fd 1 --verify "$tarball.asc" "$tarball" 2>/dev/null | grep -q '^\[GNUPG:\] VALIDSIG' ||
    fail "${tarball##*/}.asc does not verify"
  head -n 1 "$tarball.asc" | grep -qx -- '-----BEGIN PGP SIGNATURE-----' || fail "${tarball##*/}.asc is not armoured"
done
(cd "$work/cpack" && sha256sum --status -c "greet-$version-Linux.tar.gz.asc.sha256") || fail "the .asc has no checksum that holds"

# name | why it is refused, or nothing for a key that signs | key | passphrase file
while IFS='|' read -r name reason key pass; do
  mkdir "$work/$name"
  gpgconf --reload gpg-agent
  GREET_OPENPGP_KEY=$key GREET_OPENPGP_PASSFILE=$pass "$src/tools/dist" "$work/$name" >"$work/$name.log" 2>&1
  dist=$?
  cpack --config "$tree/CPackConfig.cmake" -B "$work/$name" -D "CPACK_GREET_OPENPGP_KEY=$key" \
    -D "CPACK_GREET_OPENPGP_PASSFILE=$pass" >>"$work/$name.log" 2>&1
  cpack=$?
  if [ -z "$reason" ]; then
    [ "$dist$cpack" = 00 ] || { cat "$work/$name.log"; fail "$name: not signed"; }
    # VALIDSIG: the key that made the signature, then last its primary key.
    for tarball in "$work/$name/greet-$version.tar.gz" "$work/$name/greet-$version-Linux.tar.gz"; do
      validsig=$(gpg --batch --status-fd 1 --verify "$tarball.asc" "$tarball" 2>/dev/null | awk '$2 == "VALIDSIG" { print $3, $NF }')
      [ "$validsig" = "$signing $primary" ] ||
        fail "$name: ${tarball##*/}.asc verifies as '$validsig', not as the subkey $signing of $primary"
    done
    continue
  fi
  [ "$dist" = 0 ] && fail "$name: tools/dist signed"
  [ "$cpack" = 0 ] && fail "$name: CPack signed"
  [ "$(grep -c "with OpenPGP failed: .*$reason" "$work/$name.log")" = 2 ] ||
    { cat "$work/$name.log"; fail "$name: not one line from each saying \"...$reason...\""; }
  left=$(cd "$work/$name" && ls ./*.tar.gz ./*.asc ./*.sha256 2>/dev/null)
  [ -z "$left" ] || fail "$name: left in the folder: $left"
done <<END
another_key|no secret key other@example.org|other@example.org|
expired|the key expired@example.org expired on 2020-01-03$|expired@example.org|
wrong_passphrase|does not open with the passphrase|release@example.org|$work/wrong-pass
no_passphrase|is protected: name a file holding its passphrase|release@example.org|
subkey||subkey@example.org|
END
[ "$failed" = 0 ] && echo "the source tarball and the .tar.gz signed and verified, by a subkey too; every wrong key or passphrase refused"
exit "$failed"
