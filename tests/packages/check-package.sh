#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Checks a package as a user installing it, or a packager reviewing it, would
# see it: its contents, and for the .deb and the .rpm each value they state
# against where it comes from (upstream's release in SOURCE_DIR, debian/, the
# C library), the verdict of lintian or of rpmlint with Fedora's settings
# and of hardening-check, and the installed greet and manual page.
# usage: check-package.sh PACKAGE SOURCE_DIR ARCH [LAUNCHER...]
# LAUNCHER: what runs a greet of another architecture here.
set -u
. "$(dirname "$0")/../is-the-line.sh"
package=$1 src=$2 arch=$3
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

# The release as upstream states it (a file for each fact), and the .deb's version.
upstream=$scratch/upstream
cmake -DSOURCE_DIR="$src" -DOUTPUT_DIR="$upstream" -P "$(dirname "$0")/write-release-facts.cmake" || fail "cannot read the release"
version=$(cat "$upstream/version") date=$(cat "$upstream/date") summary=$(cat "$upstream/summary")
homepage=$(cat "$upstream/homepage")
debian_version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
# control FIELD: a field of debian/control, the source's or the package's,
# its continuation lines as they are.
control() { awk -v field="$1" '$0 ~ "^" field ":" { sub(/^[^:]*: */, ""); print; more = 1; next }
  more && /^ / { print; next } { more = 0 }' "$src/debian/control"; }

# The copyright, that of the source package: byte for byte debian/copyright;
# every licence it names has a License paragraph; the header names the
# source's own licence alone, and upstream's home page and contact.
check_copyright() { # FILE
  cmp -s "$1" "$src/debian/copyright" || fail "the copyright is not debian/copyright"
  source=$(sed -n 's/^Source: //p; /^$/q' "$1")
  [ "$source" = "$homepage" ] || fail "the copyright's Source is '$source', not the home page $homepage"
  contact=$(sed -n 's/^Upstream-Contact: //p; /^$/q' "$1")
  [ "$contact" = "$(cat "$upstream/contact")" ] || fail "the copyright's Upstream-Contact is '$contact', not upstream's"
  awk -v RS= '
    function licences(paragraph, what,   licence, n, i, names) {
      licence = paragraph; sub(/.*(^|\n)License: */, "", licence); sub(/\n.*/, "", licence)
      n = split(licence, names, / and /)
      for (i = 1; i <= n; i++) print what " " names[i]
    }
    /^Format:/ { licences($0, "greet"); licences($0, "named"); next }
    /^Files:|\nFiles:/ { licences($0, "named"); if ($0 ~ /\nLicense: [^\n]*\n /) licences($0, "defined"); next }
    /^License:/ { licences($0, "defined") }
  ' "$1" >"$scratch/licences"
  for named in $(sed -n 's/^named //p' "$scratch/licences" | tr ' ' '~' | sort -u); do
    grep -qxF "defined $(echo "$named" | tr '~' ' ')" "$scratch/licences" ||
      fail "the copyright names the licence $(echo "$named" | tr '~' ' ') and has no paragraph for it"
  done
  greet=$(sed -n 's/^greet //p' "$scratch/licences" | sort | paste -sd ';')
  [ "$greet" = MIT ] || fail "the copyright gives the package the licences '$greet', not the source's MIT"
}

# The installed greet prints exactly the line and exits 0; the release notes,
# the licence and the manual page are the release's.
check_installed() { # ROOT LAUNCHER... (ROOT: where usr/bin/greet, or bin/greet, is)
  root=$1
  shift
  program=$(ls "$root"/usr/bin/greet "$root"/bin/greet 2>/dev/null)
  # As README says: in the .tar.gz, with the default options, greet is a
  # static PIE where Debian 12's toolchain links one (amd64, arm64 and i386);
  # a distribution's package links it against the shared C library.
  case $package:$arch in *.tar.gz:amd64 | *.tar.gz:arm64 | *.tar.gz:i386) want=static ;; *) want=dynamic ;; esac
  linked=dynamic
  readelf -lW "$program" | grep -q INTERP || readelf -dW "$program" | grep -q NEEDED || linked=static
  [ "$linked" = "$want" ] || fail "greet is linked $linked in $(basename "$package"), where README says it is $want"
  "$@" "$program" | is_the_line ||
    fail "the installed greet does not print exactly Hello and a line feed"
  "$@" "$program" >/dev/null || fail "the installed greet exits with status $?"
  # (Debian compresses NEWS, as it does changelogs.)
  docs=$(ls -d "$root"/usr/share/doc/greet "$root"/share/doc/greet 2>/dev/null)
  zcat -f "$docs"/NEWS* | cmp -s - "$src/NEWS" || fail "the installed NEWS is not upstream's NEWS"
  # greet's licence is where the notices say: in the file they name beside
  # them, or by its path. A copyright holds the text as its MIT paragraph,
  # the copyright line apart.
  named=$(zcat -f "$docs"/THIRD-PARTY-NOTICES* | sed -n 's/^licence (see \(.*\))\. .*/\1/p')
  case $named in
  "the file "*" beside this one") mit=${named#the file } mit=$docs/${mit% beside this one} ;;
  *) mit=$root$named ;;
  esac
  if [ "${mit##*/}" = copyright ]; then
    sed -n '/^Permission/,$p' "$src/LICENSES/MIT.txt" >"$scratch/mit"
    awk -v RS= '/^License: MIT\n/' "$mit" | sed '1d; s/^ //; s/^\.$//' | cmp -s - "$scratch/mit"
  else
    cmp -s "$mit" "$src/LICENSES/MIT.txt"
  fi || fail "the notices name '$named' for greet's licence, which does not hold upstream's LICENSES/MIT.txt"
  page=$(ls "$root"/usr/share/man/man1/greet.1.gz "$root"/share/man/man1/greet.1.gz 2>/dev/null)
  title=$(zcat "$page" | grep '^\.TH ')
  [ "$title" = ".TH GREET 1 $date \"greet $version\" \"User Commands\"" ] ||
    fail "the manual page's title line is '$title', not of greet $version of $date"
  whatis=$(zcat "$page" | sed -n '/^\.SH NAME$/{n;p;q}')
  [ "$whatis" = "greet \\- $(echo "$summary" | cut -c1 | tr '[:upper:]' '[:lower:]')$(echo "$summary" | cut -c2-)" ] ||
    fail "the manual page's NAME line is '$whatis', not the summary '$summary'"
  warnings=$(zcat "$page" | groff -man -ww -z 2>&1)
  [ -z "$warnings" ] || fail "the manual page does not render cleanly: $warnings"
}

# A distribution's greet as Debian's hardening-check sees it: PIE, fortify,
# RELRO and immediate binding. The stack protector and CET are left aside
# (HACKING, "What the checkers see"): main has nothing for the protector to
# guard, and the C library's start files carry no CET property.
check_hardening() { # PROGRAM
  hardening-check --nostackprotector --nocfprotection "$1" >"$scratch/hardening" 2>&1 ||
    fail "hardening-check fails greet: $(grep -v '^objdump: ' "$scratch/hardening" | sed '/^$/d')"
}

# Beside what CPack makes, its SHA-256, as sha256sum -c checks it (the
# .deb's are in the .changes beside it, which lintian checks; an .rpm holds
# its own digests).
case $package in
*.deb | *.rpm) ;;
*) (cd "$(dirname "$package")" && sha256sum --quiet -c "$(basename "$package").sha256") ||
  fail "no matching $(basename "$package").sha256 beside the package" ;;
esac

case $package in
*.deb)
  dpkg-deb -x "$package" "$scratch/root"
  dpkg-deb -c "$package" | awk '{ print $1, $2, $6 }' >"$scratch/listing"
  expect_listing <"$scratch/listing" "\
drwxr-xr-x root/root ./
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/greet
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/greet/
-rw-r--r-- root/root ./usr/share/doc/greet/NEWS.gz
-rw-r--r-- root/root ./usr/share/doc/greet/THIRD-PARTY-NOTICES
-rw-r--r-- root/root ./usr/share/doc/greet/changelog.Debian.gz
-rw-r--r-- root/root ./usr/share/doc/greet/copyright
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/greet.1.gz"
  greet=$scratch/root/usr/bin/greet

  # Exactly these fields, each with the value of its source.
  field() { dpkg-deb -f "$package" "$1"; }
  fields="Architecture Depends Description Homepage Installed-Size Maintainer Multi-Arch Package Priority Section Version"
  seen=$(dpkg-deb -f "$package" | sed -n 's/^\([A-Za-z-]*\):.*/\1/p' | sort | paste -sd ' ')
  [ "$seen" = "$fields" ] || fail "the control fields are $seen, not $fields"
  [ "$(field Package)" = greet ] || fail "Package is '$(field Package)'"
  [ "$(field Version)" = "$debian_version" ] ||
    fail "Version is '$(field Version)', not $debian_version as debian/changelog says"
  [ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)', not $arch"
  for name in Section Priority Maintainer Homepage Description Multi-Arch; do
    [ "$(field $name)" = "$(control $name)" ] || fail "$name is '$(field $name)', not debian/control's '$(control $name)'"
  done
  # debian/control states upstream's home page, and its summary and
  # description in Debian's form: each line of the long part indented by a
  # space, an empty one, between paragraphs, written as a dot.
  [ "$(control Homepage)" = "$homepage" ] || fail "debian/control's Homepage is not upstream's $homepage"
  { echo "$summary"; sed 's/^$/./; s/^/ /' "$upstream/description"; } >"$scratch/description"
  control Description | diff -u "$scratch/description" - >"$scratch/diff" ||
    fail "debian/control's Description is not upstream's summary and description:
$(cat "$scratch/diff")"
  zcat "$scratch/root/usr/share/doc/greet/changelog.Debian.gz" | cmp -s - "$src/debian/changelog" ||
    fail "changelog.Debian.gz is not debian/changelog"
  [ "$(dpkg-parsechangelog -l "$src/debian/changelog" -S Maintainer)" = "$(control Maintainer)" ] ||
    fail "debian/changelog's latest entry is not signed by debian/control's Maintainer"
  # greet depends on the C library as Debian computes it, natively or
  # cross-built in a clean chroot as sbuild builds: from the symbols of libc6
  # of its architecture, which give the version of the newest symbol greet needs.
  needed=$(readelf -VW "$greet" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -V | tail -n 1)
  [ "$(field Depends)" = "libc6 (>= $needed)" ] || fail "Depends is '$(field Depends)', not libc6 (>= $needed)"
  check_copyright "$scratch/root/usr/share/doc/greet/copyright"
  check_installed "$scratch/root" "$@"
  check_hardening "$scratch/root/usr/bin/greet"
  sh "$(dirname "$0")/lintian.sh" "$package" || fail "lintian reports tags"
  ;;
*.rpm)
  # Named as RPM names it, beside the source rpm it names and its debug
  # packages; each value that of upstream; installed where it says, owning
  # its folders, its licence marked; the debug source holding greet's;
  # rpmlint's verdict with Fedora's settings, which leave out the signature,
  # the distributor's to add.
  # rpm keeps its database in the home folder, and rpmlint's spell checker
  # its settings: this check's own.
  export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
  [ "$(basename "$package")" = "$(rpm -qp --qf '%{NAME}-%{VERSION}-%{RELEASE}.%{ARCH}.rpm' "$package")" ] ||
    fail "$(basename "$package") is not named as RPM names it"
  dir=$(dirname "$package")
  srpm=$dir/$(rpm -qp --qf '%{SOURCERPM}' "$package")
  [ -f "$srpm" ] || fail "the source rpm it names, $(basename "$srpm"), was not made"
  query() { rpm -qp --qf "%{$1}" "$package"; }
  [ "$(query NAME) $(query VERSION)" = "greet $version" ] || fail "the package is $(query NAME) $(query VERSION), not greet $version"
  [ "$(query SUMMARY)" = "$summary" ] || fail "Summary is '$(query SUMMARY)', not upstream's '$summary'"
  [ "$(query DESCRIPTION)" = "$(cat "$upstream/description")" ] ||
    fail "Description is '$(query DESCRIPTION)', not upstream's description"
  [ "$(query URL)" = "$homepage" ] || fail "URL is '$(query URL)', not upstream's home page $homepage"
  # Where the source comes from: the release tarball under the home page,
  # where debian/watch finds it too.
  source=$(rpmspec -P "$src/packaging/greet.spec" 2>/dev/null | sed -n 's/^Source0: *//p')
  case $source in "$homepage"/*/greet-$version.tar.gz) ;; *) fail "Source0 is '$source', not a URL of the release under $homepage" ;; esac
  grep -qxF "${source%/*}/ greet-(\d+\.\d+\.\d+)\.tar\.gz" "$src/debian/watch" ||
    fail "debian/watch does not look for the release where Source0 is, ${source%/*}"
  [ "$(query LICENSE)" = MIT ] || fail "License is '$(query LICENSE)', not MIT"
  # Fedora's build system says who packaged it, and it has no groups.
  [ "$(query PACKAGER) $(query GROUP)" = "(none) Unspecified" ] ||
    fail "the spec names a Packager ('$(query PACKAGER)') or a Group ('$(query GROUP)')"
  [ "$(query PREFIXES)" = "(none)" ] || fail "the package is relocatable: $(query PREFIXES)"
  # The licences marked are upstream's MIT text, in the folder the rpm in use
  # names (Fedora's /usr/share/licenses/greet), and the notices, which a
  # nodocs install keeps so.
  licences=$(rpm -qpL "$package")
  licence=$(echo "$licences" | grep -x '/usr/share/licenses/greet[^/]*/MIT.txt')
  [ -n "$licence" ] && [ "$(echo "$licences" | grep -vxF "$licence")" = /usr/share/doc/greet/THIRD-PARTY-NOTICES ] ||
    fail "the licence files marked are '$(echo $licences)', not upstream's MIT.txt and the notices"
  rpm -qp --qf '[%{FILEMODES:perms} %{FILEUSERNAME}/%{FILEGROUPNAME} %{FILENAMES}\n]' "$package" >"$scratch/listing"
  mkdir "$scratch/root"
  (cd "$scratch/root" && rpm2cpio "$package" | cpio --quiet -id) || fail "rpm2cpio cannot unpack the package"
  # With the link that finds greet by its build ID, as Fedora's rpm makes it.
  id=$(readelf -nW "$scratch/root/usr/bin/greet" | sed -n 's/.*Build ID: *//p')
  id=$(echo "$id" | cut -c1-2)/$(echo "$id" | cut -c3-)
  expect_listing <"$scratch/listing" "\
-rwxr-xr-x root/root /usr/bin/greet
drwxr-xr-x root/root /usr/lib/.build-id
drwxr-xr-x root/root /usr/lib/.build-id/${id%/*}
lrwxrwxrwx root/root /usr/lib/.build-id/$id
drwxr-xr-x root/root /usr/share/doc/greet
-rw-r--r-- root/root /usr/share/doc/greet/NEWS
-rw-r--r-- root/root /usr/share/doc/greet/THIRD-PARTY-NOTICES
drwxr-xr-x root/root ${licence%/*}
-rw-r--r-- root/root $licence
-rw-r--r-- root/root /usr/share/man/man1/greet.1.gz"
  check_installed "$scratch/root" "$@"
  check_hardening "$scratch/root/usr/bin/greet"
  debugsource=$dir/greet-debugsource-$(query VERSION)-$(query RELEASE).$(query ARCH).rpm
  main=/usr/src/debug/greet-$(query VERSION)-$(query RELEASE).$(query ARCH)/src/main.cpp
  rpm2cpio "$debugsource" 2>/dev/null | cpio --quiet -i --to-stdout ".$main" 2>/dev/null | cmp -s - "$src/src/main.cpp" ||
    fail "greet-debugsource does not hold src/main.cpp at $main"
  debuginfo=$dir/greet-debuginfo-$(query VERSION)-$(query RELEASE).$(query ARCH).rpm
  rpmlint -c "$(dirname "$0")/fedora/rpmlint.toml" -r "$(dirname "$0")/fedora/greet.rpmlintrc" \
    "$package" "$srpm" "$debuginfo" "$debugsource" >"$scratch/rpmlint" 2>&1
  tags=$(grep ' [EW]: ' "$scratch/rpmlint")
  grep -q '^ *[0-9]* packages and 0 specfiles checked;' "$scratch/rpmlint" || fail "rpmlint did not finish: $(tail -n 3 "$scratch/rpmlint")"
  [ -z "$tags" ] || fail "rpmlint reports errors or warnings: $tags"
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
-rw-r--r-- root/root $top/share/doc/greet/MIT.txt
-rw-r--r-- root/root $top/share/doc/greet/NEWS
-rw-r--r-- root/root $top/share/doc/greet/greet.cdx.json
-rw-r--r-- root/root $top/share/doc/greet/THIRD-PARTY-NOTICES
drwxr-xr-x root/root $top/share/man/
drwxr-xr-x root/root $top/share/man/man1/
-rw-r--r-- root/root $top/share/man/man1/greet.1.gz"
  tar -xzf "$package" -C "$scratch"
  check_installed "$scratch/$top" "$@"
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
$top/SECURITY.md
$top/THIRD-PARTY-NOTICES.txt
$top/greet.cdx.json
$top/greet.exe"
  for text in README.txt SECURITY.md THIRD-PARTY-NOTICES.txt; do
    unzip -p "$package" "$top/$text" | grep -qv "$(printf '\r$')" && fail "$text does not have Windows line endings"
  done
  ;;
*)
  fail "unknown kind of package: $package"
  ;;
esac
exit "$failed"
