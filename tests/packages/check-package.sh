#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Checks a package as a user installing it, or a packager reviewing it, would
# see it: its contents, and for the .deb its control fields, lintian's verdict,
# and the installed greet and manual page.
# usage: check-package.sh PACKAGE VERSION ARCH [LAUNCHER...]
# LAUNCHER: what runs a greet of another architecture here.
set -u
. "$(dirname "$0")/../the-line.sh"
package=$1 version=$2 arch=$3
shift 3
failed=0
fail() { echo "FAIL: $*"; failed=1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Compares the listing on standard input ("mode owner path" or "path" lines)
# with the expected one given as the argument. Its input is redirected from a
# file, not piped: in a pipeline it would run in a subshell, and its failure
# would be lost.
expect_listing() {
  sort >"$scratch/seen"
  printf '%s\n' "$1" | sort >"$scratch/expected"
  diff -u "$scratch/expected" "$scratch/seen" >"$scratch/diff" ||
    fail "contents differ from those expected:
$(cat "$scratch/diff")"
}

# The machine-readable copyright: every licence that a Files paragraph names
# has a License paragraph of its own; the paragraph of usr/bin/greet names
# exactly the licences of greet and of what is linked into it; and it speaks
# of a Built-Using field where, and only where, the package has one.
check_copyright() { # FILE BUILT_USING
  head -n 1 "$1" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not machine-readable"
  awk -v RS= '
    /^Files:|\nFiles:/ {
      licence = $0; sub(/.*(^|\n)License: */, "", licence); sub(/\n.*/, "", licence)
      n = split(licence, names, / and /)
      for (i = 1; i <= n; i++) {
        print "named " names[i]
        if ($0 ~ /(^|[ \n])usr\/bin\/greet([ \n]|$)/) print "greet " names[i]
      }
      next
    }
    /^License:/ { licence = $0; sub(/^License: */, "", licence); sub(/\n.*/, "", licence); print "defined " licence }
  ' "$1" >"$scratch/licences"
  for named in $(sed -n 's/^named //p' "$scratch/licences" | tr ' ' '~' | sort -u); do
    grep -qxF "defined $(echo "$named" | tr '~' ' ')" "$scratch/licences" ||
      fail "the copyright names the licence $(echo "$named" | tr '~' ' ') and has no paragraph for it"
  done
  greet=$(sed -n 's/^greet //p' "$scratch/licences" | sort | paste -sd ';')
  [ "$greet" = "GPL-3+ with GCC-exception-3.1;LGPL-2.1+;MIT" ] ||
    fail "the copyright gives usr/bin/greet the licences '$greet', not those of greet, glibc and libgcc"
  if [ -n "$2" ]; then
    grep -q "Built-Using" "$1" || fail "the copyright does not say what the Built-Using field names"
  else
    grep -q "Built-Using" "$1" && fail "the copyright speaks of a Built-Using field that the package does not have"
  fi
}

# Beside the package, its SHA-256, as sha256sum -c checks it.
(cd "$(dirname "$package")" && sha256sum --quiet -c "$(basename "$package").sha256") ||
  fail "no matching $(basename "$package").sha256 beside the package"

case $package in
*.deb)
  dpkg-deb -x "$package" "$scratch/root"
  greet=$scratch/root/usr/bin/greet
  static=yes
  readelf -d "$greet" | grep -q NEEDED && static=
  # Only a static greet, which lintian takes for a shared library, needs an override.
  override=
  [ -n "$static" ] && override="
drwxr-xr-x root/root ./usr/share/lintian/
drwxr-xr-x root/root ./usr/share/lintian/overrides/
-rw-r--r-- root/root ./usr/share/lintian/overrides/greet"
  dpkg-deb -c "$package" | awk '{ print $1, $2, $6 }' >"$scratch/listing"
  expect_listing <"$scratch/listing" "\
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/greet
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/greet/
-rw-r--r-- root/root ./usr/share/doc/greet/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/greet/copyright
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/greet.1.gz$override"

  field() { dpkg-deb -f "$package" "$1"; }
  # Exactly these fields: a static greet names the glibc it holds, a
  # dynamic one depends on the C library.
  fields="Architecture Description Installed-Size Maintainer Package Priority Section Version"
  if [ -n "$static" ]; then fields="$fields Built-Using Source"; else fields="$fields Depends"; fi
  seen=$(dpkg-deb -f "$package" | sed -n 's/^\([A-Za-z-]*\):.*/\1/p' | sort | paste -sd ' ')
  expected=$(echo "$fields" | tr ' ' '\n' | sort | paste -sd ' ')
  [ "$seen" = "$expected" ] || fail "the control fields are $seen, not $expected"
  [ "$(field Package)" = greet ] || fail "Package is '$(field Package)'"
  [ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
  dpkg-deb --fsys-tarfile "$package" | tar -xOf - ./usr/share/doc/greet/changelog.gz | zcat | head -n 1 |
    grep -q "^greet ($version) " || fail "the changelog's latest entry is not for $version"
  [ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)', not $arch"
  field Maintainer | grep -Eq '^[^<]+ <[^@>]+@[^>]+>$' || fail "Maintainer is '$(field Maintainer)'"
  [ "$(field Description | wc -l)" -ge 2 ] || fail "Description has no long part"

  "$@" "$greet" | is_the_line ||
    fail "the installed greet does not print exactly Hello and a line feed"
  "$@" "$greet" >/dev/null || fail "the installed greet exits with status $?"
  # A static greet needs nothing; one linked against the C library depends on it.
  # A static greet needs nothing, and names the glibc it holds, that of the
  # C library's development package for its architecture; one linked
  # against the C library depends on it.
  if [ -n "$static" ]; then
    [ -z "$(field Depends)" ] || fail "a static greet depends on '$(field Depends)'"
    dev=libc6-dev
    [ "$arch" = "$(dpkg --print-architecture)" ] || dev=libc6-dev-$arch-cross
    glibc=$(dpkg-query -W -f='${source:Package} (= ${source:Version}), ${Built-Using}' "$dev" |
      grep -o 'glibc (= [^)]*)')
    [ "$(field Built-Using)" = "$glibc" ] || fail "Built-Using is '$(field Built-Using)', not $glibc"
  else
    field Depends | grep -q '^libc6 (>= [0-9.]*)$' || fail "Depends is '$(field Depends)', not the C library"
    [ -z "$(field Built-Using)" ] || fail "a dynamic greet says it is built using '$(field Built-Using)'"
  fi
  check_copyright "$scratch/root/usr/share/doc/greet/copyright" "$(field Built-Using)"
  warnings=$(zcat "$scratch/root/usr/share/man/man1/greet.1.gz" | groff -man -ww -z 2>&1)
  [ -z "$warnings" ] || fail "the manual page does not render cleanly: $warnings"

  sh "$(dirname "$0")/lintian.sh" "$package" || fail "lintian reports errors or warnings"
  ;;
*.tar.gz)
  top=$(basename "$package" .tar.gz)
  tar -tvzf "$package" | awk '{ print $1, $2, $6 }' >"$scratch/listing"
  expect_listing <"$scratch/listing" "\
drwxr-xr-x root/root $top/bin/
-rwxr-xr-x root/root $top/bin/greet
drwxr-xr-x root/root $top/share/
drwxr-xr-x root/root $top/share/doc/
drwxr-xr-x root/root $top/share/doc/greet/
-rw-r--r-- root/root $top/share/doc/greet/changelog.gz
-rw-r--r-- root/root $top/share/doc/greet/copyright
-rw-r--r-- root/root $top/share/doc/greet/THIRD-PARTY-NOTICES
drwxr-xr-x root/root $top/share/man/
drwxr-xr-x root/root $top/share/man/man1/
-rw-r--r-- root/root $top/share/man/man1/greet.1.gz"
  tar -xzf "$package" -C "$scratch" "$top/share/doc/greet/copyright"
  check_copyright "$scratch/$top/share/doc/greet/copyright" ""
  ;;
*-tests.zip)
  # The test kit unpacks into the folder of the release zip.
  top=$(basename "$package" -tests.zip)
  unzip -Z1 "$package" >"$scratch/listing"
  expect_listing <"$scratch/listing" "\
$top/README.txt
$top/TESTS-NOTICES.txt
$top/THIRD-PARTY-NOTICES.txt
$top/greet-tests.exe"
  for text in README.txt TESTS-NOTICES.txt THIRD-PARTY-NOTICES.txt; do
    unzip -p "$package" "$top/$text" | grep -qv "$(printf '\r$')" && fail "$text does not have Windows line endings"
  done
  ;;
*.zip)
  top=$(basename "$package" .zip)
  unzip -Z1 "$package" >"$scratch/listing"
  expect_listing <"$scratch/listing" "\
$top/README.txt
$top/THIRD-PARTY-NOTICES.txt
$top/greet.exe"
  for text in README.txt THIRD-PARTY-NOTICES.txt; do
    unzip -p "$package" "$top/$text" | grep -qv "$(printf '\r$')" && fail "$text does not have Windows line endings"
  done
  ;;
*)
  fail "unknown kind of package: $package"
  ;;
esac
exit "$failed"
