#!/bin/sh
# Checks a package as a user installing it, or a packager reviewing it, would
# see it: its contents, and for the .deb its control fields, lintian's verdict,
# and the installed greet and manual page.
# usage: check-package.sh PACKAGE VERSION ARCH [LAUNCHER...]
# LAUNCHER: what runs a greet of another architecture here.
set -u
package=$1 version=$2 arch=$3
shift 3
failed=0
fail() { echo "FAIL: $*"; failed=1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Compares the listing on standard input ("mode owner path" or "path" lines)
# with the expected one given as the argument.
expect_listing() {
  sort >"$scratch/seen"
  printf '%s\n' "$1" | sort >"$scratch/expected"
  diff -u "$scratch/expected" "$scratch/seen" >"$scratch/diff" ||
    fail "contents differ from those expected:
$(cat "$scratch/diff")"
}

case $package in
*.deb)
  dpkg-deb -c "$package" | awk '{ print $1, $2, $6 }' | expect_listing "\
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
-rw-r--r-- root/root ./usr/share/man/man1/greet.1.gz"

  field() { dpkg-deb -f "$package" "$1"; }
  [ "$(field Package)" = greet ] || fail "Package is '$(field Package)'"
  [ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
  dpkg-deb --fsys-tarfile "$package" | tar -xOf - ./usr/share/doc/greet/changelog.gz | zcat | head -n 1 |
    grep -q "^greet ($version) " || fail "the changelog's latest entry is not for $version"
  [ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)', not $arch"
  field Maintainer | grep -Eq '^[^<]+ <[^@>]+@[^>]+>$' || fail "Maintainer is '$(field Maintainer)'"
  [ "$(field Description | wc -l)" -ge 2 ] || fail "Description has no long part"

  dpkg-deb -x "$package" "$scratch/root"
  greet=$scratch/root/usr/bin/greet
  [ "$("$@" "$greet" | od -An -tx1)" = " 48 65 6c 6c 6f 0a" ] ||
    fail "the installed greet does not print exactly Hello and a line feed"
  "$@" "$greet" >/dev/null || fail "the installed greet exits with status $?"
  # A static greet needs nothing; one linked against the C library depends on it.
  if readelf -d "$greet" | grep -q NEEDED; then
    field Depends | grep -q '^libc6 (>= [0-9.]*)$' || fail "Depends is '$(field Depends)', not the C library"
  else
    [ -z "$(field Depends)" ] || fail "a static greet depends on '$(field Depends)'"
  fi
  warnings=$(zcat "$scratch/root/usr/share/man/man1/greet.1.gz" | groff -man -ww -z 2>&1)
  [ -z "$warnings" ] || fail "the manual page does not render cleanly: $warnings"

  lintian --fail-on error "$package" >"$scratch/lintian" 2>&1 || fail "lintian reports errors"
  grep -v 'running with root privileges' "$scratch/lintian"
  ;;
*.tar.gz)
  top=$(basename "$package" .tar.gz)
  tar -tvzf "$package" | awk '{ print $1, $2, $6 }' | expect_listing "\
drwxr-xr-x root/root $top/bin/
-rwxr-xr-x root/root $top/bin/greet
drwxr-xr-x root/root $top/share/
drwxr-xr-x root/root $top/share/doc/
drwxr-xr-x root/root $top/share/doc/greet/
-rw-r--r-- root/root $top/share/doc/greet/changelog.gz
-rw-r--r-- root/root $top/share/doc/greet/copyright
drwxr-xr-x root/root $top/share/man/
drwxr-xr-x root/root $top/share/man/man1/
-rw-r--r-- root/root $top/share/man/man1/greet.1.gz"
  ;;
*.zip)
  top=$(basename "$package" .zip)
  unzip -Z1 "$package" | expect_listing "\
$top/README.txt
$top/greet.exe"
  unzip -p "$package" "$top/README.txt" | grep -q "$(printf 'Hello\r$')" ||
    fail "README.txt does not have Windows line endings"
  ;;
*)
  fail "unknown kind of package: $package"
  ;;
esac
exit "$failed"
