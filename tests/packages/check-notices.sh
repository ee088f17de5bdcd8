#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Checks the notices a package carries against what the link of the program
# in it took (LINKED, read from its link map by cmake/linked.cmake): the
# "Linked in:" lines name exactly those files, no more and no less; where
# more than start files and the routines whose terms ask for no notice
# (libgcc's, libc_nonshared's) is linked in, they carry the licence texts,
# and otherwise none, pointing to the system's; and where dpkg knows the
# packages they come from, they state each one's source package and version,
# the upstream version they state is that source's, and with the texts they
# carry each package's copyright in full.
# usage: check-notices.sh PACKAGE LINKED
set -u
package=$1 linked=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
case $package in
*.deb) dpkg-deb --fsys-tarfile "$package" | tar -xOf - --wildcards './usr/share/doc/greet/THIRD-PARTY-NOTICES*' | zcat -f ;;
*.rpm) rpm2cpio "$package" | cpio --quiet -i --to-stdout ./usr/share/doc/greet/THIRD-PARTY-NOTICES ;;
*.tar.gz) tar -xOzf "$package" --wildcards '*/share/doc/greet/THIRD-PARTY-NOTICES' ;;
*.zip) unzip -p "$package" '*/THIRD-PARTY-NOTICES.txt' | tr -d '\r' ;;
esac >"$scratch/notices"
[ -s "$scratch/notices" ] || { echo "FAIL: $package carries no notices"; exit 1; }
failed=0
fail() { echo "FAIL: $*"; failed=1; }

cp "$linked" "$scratch/paths"
xargs -n 1 basename <"$scratch/paths" | sort -u >"$scratch/linked"
sed -n 's/^ *Linked in: *//p' "$scratch/notices" | tr ',' '\n' | tr -d ' ' | sed '/^$/d' | sort >"$scratch/named"
diff "$scratch/linked" "$scratch/named" >"$scratch/diff" ||
  fail "the notices name other files than the link took (< linked, > named):
$(cat "$scratch/diff")"

texts=
grep -qvxE 'libgcc(_eh)?\.a|libc_nonshared\.a|[Sr]?crt1\.o|crt[in]\.o|crt(begin|end)S?\.o' "$scratch/linked" && texts=yes
licence='^ *GNU \(LESSER \)\?GENERAL PUBLIC LICENSE$'
if [ -n "$texts" ]; then
  grep -q "$licence" "$scratch/notices" ||
    fail "the notices carry no licence's text, which what is linked in asks for"
else
  ! grep -q "$licence" "$scratch/notices" ||
    fail "the notices carry a licence's text, which what is linked in does not ask for"
  if command -v dpkg-query >/dev/null; then
    grep -q '/usr/share/common-licenses' "$scratch/notices" ||
      fail "the notices do not point to the system's licence texts in /usr/share/common-licenses"
  else
    ! grep -q '/usr/share/common-licenses' "$scratch/notices" ||
      fail "the notices point a system without dpkg to Debian's /usr/share/common-licenses"
  fi
fi

if command -v dpkg-query >/dev/null; then
  while read -r path; do
    dpkg-query -S "$(realpath "$path")" | sed 's/[:,].*//'
  done <"$scratch/paths" | sort -u >"$scratch/packages"
  stated=$(sed -n 's/.*the Debian source package \([^ ]* (= [^)]*)\).*/\1/p' "$scratch/notices")
  while read -r owner; do
    copyright=/usr/share/doc/$owner/copyright
    missing=
    [ -z "$texts" ] || missing=$(grep -vxFf "$scratch/notices" "$copyright" | head -n 3)
    [ -z "$missing" ] || fail "the notices do not carry the copyright of $owner whole; missing, for one:
$missing"
    sources=$(dpkg-query -W -f='${source:Package} (= ${source:Version}), ${Built-Using}' "$owner")
    # Each source whole: one that ends or begins another's name is not it.
    echo "$sources" | tr ',' '\n' | sed 's/^ *//; s/ *$//; /^$/d' >"$scratch/sources"
    echo "$stated" | grep -qxFf "$scratch/sources" ||
      fail "the notices state no source that $owner was built from ($sources)"
  done <"$scratch/packages"
  # Each paragraph that names a Debian source states a version, the
  # upstream part of that source's.
  wrong=$(awk '/^  Version: / { version = $NF }
    /^  Source: .*the Debian source package / {
      source = $0; sub(/[^(]*\(= /, "", source); sub(/\).*/, "", source)
      if (version == "")
        print "no Version, but the source is " source
      else if (index(source, version) != 1 || substr(source, length(version) + 1, 1) !~ /[-+~]/)
        print "Version " version ", but the source is " source
      version = "" }' "$scratch/notices")
  [ -z "$wrong" ] || fail "the notices state versions that are not their sources': $wrong"
fi
[ "$failed" = 0 ] && echo "$package: the notices name exactly what is linked in:" $(cat "$scratch/linked")
exit "$failed"
