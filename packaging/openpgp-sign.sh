#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Signs a release tarball with OpenPGP: writes FILE.asc, a detached armoured
# signature by KEY (a key id, fingerprint or user id of gpg's keyring, in
# GNUPGHOME if set), and keeps it only once gpg verifies it as KEY's. The
# passphrase of a protected key is read from PASSFILE, never from a command
# line. Each call to gpg ends within 30 s. A refusal is one line that says
# why, and leaves neither FILE nor FILE.asc.
# usage: openpgp-sign.sh FILE KEY [PASSFILE]
set -u
file=$1 key=$2 pass=${3:-/dev/null}
name=${file##*/}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
refuse() {
  rm -f "$file" "$file.asc"
  echo "signing $name with OpenPGP failed: $*" >&2
  exit 1
}
gpg() { timeout 30 gpg --batch --no-tty --status-fd 3 "$@" 3>"$scratch/status" 2>"$scratch/errors" </dev/null; }

gpg --with-colons --list-secret-keys -- "$key" >"$scratch/keys"
[ $? = 124 ] && refuse "gpg did not end within 30 s"
fingerprint=$(awk -F: '$1 == "fpr" { print $10; exit }' "$scratch/keys")
[ -n "$fingerprint" ] || refuse "no secret key $key in ${GNUPGHOME:-~/.gnupg}"
# The validity and the end of the key, as gpg sees them now.
awk -F: '$1 == "sec" { print $2, $7; exit }' "$scratch/keys" | {
  read -r validity ends
  case $validity in
  e) refuse "the key $key expired on $(date -u -d "@$ends" +%F)" ;;
  r) refuse "the key $key is revoked" ;;
  esac
} || exit 1
rm -f "$file.asc"
gpg --pinentry-mode loopback --passphrase-file "$pass" --local-user "$key" --armor --detach-sign \
  --output "$file.asc" -- "$file"
case $? in
0) ;;
124) refuse "gpg did not end within 30 s" ;;
*)
  # The error code of libgpg-error, without its source.
  code=$(awk '$2 == "FAILURE" && $3 == "sign" { print $4 % 65536 }' "$scratch/status")
  [ "$code" = 177 ] && refuse "the key $key is protected: name a file holding its passphrase"
  [ "$code" = 11 ] && refuse "the key $key does not open with the passphrase in $pass"
  refuse "gpg could not sign: $(head -n 1 "$scratch/errors")"
  ;;
esac
gpg --verify -- "$file.asc" "$file"
# VALIDSIG's last field is the fingerprint of the signing key's primary key.
signer=$(awk '$2 == "VALIDSIG" { print $NF }' "$scratch/status")
[ "$signer" = "$fingerprint" ] || refuse "the signature does not verify as $key's: $(head -n 1 "$scratch/errors")"
