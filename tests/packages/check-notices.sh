#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Checks the notices a package carries against what the link of the program
# in it took (LINKED, read from its link map by cmake/read-link-map.cmake): the
# "Linked in:" lines name exactly those files, no more and no less; where
# more than start files and the routines whose terms ask for no notice
# (libgcc's, libc_nonshared's) is linked in, they carry the licence texts,
# and otherwise none, pointing to the system's; and where dpkg knows the
# packages they come from, they state each one's source package and version,
# the upstream version they state is that source's, and with the texts they
# carry each package's copyright in full. With ARCH, where the C library is
# linked in whole, it is libc6-dev:ARCH's, not a cross toolchain's own copy,
# and the glibc that they name is no older than the one the archive gives
# ARCH now (ARCHIVE, if given, stands for what
# tools/libc-sysroot reads from the archive): a static greet keeps the C
# library it was built with, and its security updates reach it only by a
# new build.
# usage: check-notices.sh PACKAGE LINKED [ARCH [ARCHIVE]]
#   PACKAGE: a .deb, .rpm, .tar.gz or .zip, or the notices of a build tree
set -u
package=$1 linked=$2 arch=${3-} archive=${4-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
case $package in
*.deb) dpkg-deb --fsys-tarfile "$package" | tar -xOf - --wildcards './usr/share/doc/greet/THIRD-PARTY-NOTICES*' | zcat -f ;;
*.rpm) rpm2cpio "$package" | cpio --quiet -i --to-stdout ./usr/share/doc/greet/THIRD-PARTY-NOTICES ;;
*.tar.gz) tar -xOzf "$package" --wildcards '*/share/doc/greet/THIRD-PARTY-NOTICES' ;;
*.zip) unzip -p "$package" '*/THIRD-PARTY-NOTICES.txt' | tr -d '\r' ;;
*) cat "$package" ;;
esac >"$scratch/notices"
[ -s "$scratch/notices" ] || { echo "FAIL: $package carries no notices"; exit 1; }
failed=0
fail() { echo "FAIL: $*"; failed=1; }

cp "$linked" "$scratch/paths"
sed 's,.*/,,' "$scratch/paths" | sort -u >"$scratch/linked"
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
  # Each file's package, by the dpkg of the root that holds it: the nearest
  # folder above it with var/lib/dpkg (a sysroot of tools/libc-sysroot for a
  # cross-built C library), "" for the machine's own.
  while read -r path; do
    path=$(realpath "$path") root=$(dirname "$path")
    until [ -f "$root/var/lib/dpkg/status" ] || [ "$root" = "$(dirname "$root")" ]; do
      root=$(dirname "$root")
    done
    [ -f "$root/var/lib/dpkg/status" ] && [ "$root" != / ] || root=
    owner=$(dpkg-query --admindir="$root/var/lib/dpkg" -S "${path#"$root"}" | sed 's/: .*//')
    [ "${path##*/}" != libc.a ] || echo "$owner" >"$scratch/libc"
    echo "${owner%%[:,]*} $root"
  done <"$scratch/paths" | sort -u >"$scratch/packages"
  stated=$(sed -n 's/.*the Debian source package \([^ ]* (= [^)]*)\).*/\1/p' "$scratch/notices")
  while read -r owner root; do
    copyright=$root/usr/share/doc/$owner/copyright
    missing=
    [ -z "$texts" ] || missing=$(grep -vxFf "$scratch/notices" "$copyright" | head -n 3)
    [ -z "$missing" ] || fail "the notices do not carry the copyright of $owner whole; missing, for one:
$missing"
    sources=$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${source:Package} (= ${source:Version}), ${Built-Using}' "$owner")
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
if [ -n "$arch" ] && grep -qx 'libc\.a' "$scratch/linked"; then
  libc=$(cat "$scratch/libc" 2>/dev/null)
  [ "$libc" = "libc6-dev:$arch" ] ||
    fail "libc.a is not the archive's libc6-dev:$arch, but ${libc:-a file dpkg does not know}'s"
  [ -n "$archive" ] || archive=$("$(dirname "$0")/../../tools/libc-sysroot" --candidate "$arch") ||
    fail "the archive's C library for $arch is not known (tools/libc-sysroot), to hold the one linked in to"
  held=$(sed -n '/^The GNU C Library/,/^$/ s/.*the Debian source package glibc (= \([^)]*\)).*/\1/p' "$scratch/notices")
  if [ -z "$held" ]; then
    fail "the notices name no Debian glibc, which the archive gives $arch as $archive"
  elif [ -n "$archive" ] && dpkg --compare-versions "$held" lt "$archive"; then
    fail "the C library linked in, glibc $held, is older than the archive's for $arch, $archive: build it again"
  fi
  current=", and glibc $held, the archive's for $arch ($archive) or later"
fi
[ "$failed" = 0 ] && echo "$package: the notices name exactly what is linked in:" $(cat "$scratch/linked")"${current-}"
exit "$failed"
