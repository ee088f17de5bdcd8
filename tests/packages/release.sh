#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Checks what a release states and who reads it. packaging/news.cmake
# reads NEWS's latest heading as date(1) reads its date, on NEWS and on
# fixtures at the calendar's edges, and refuses a heading of another form.
# debian/changelog's upstream version and packaging/greet.spec's Version are
# NEWS's. The release tarball (tools/dist) holds no debian/, configures and
# builds with neither debian/ nor git; uscan, by debian/watch, finds it where
# the home page is served (from here) among the release's other files, and
# downloads it with its signature, which it checks; and a Debian-only
# changelog entry changes neither that tarball nor the manual page.
# usage: release.sh CMAKE SOURCE_DIR SCRATCH_DIR
set -u
cmake=$1 source=$2 scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
# reads DIR: what news.cmake makes of DIR/NEWS, as tools/news-heading
# prints it.
reads() { CMAKE=$cmake sh "$1/tools/news-heading" 2>&1; }
heading=$(head -n 1 "$source/NEWS")
version=$(reads "$source" | cut -d ' ' -f 1)
[ "$heading" = "greet $(reads "$source" | cut -d ' ' -f 1,2 | sed 's/ \(.*\)/ (\1)/')" ] ||
  fail "news.cmake reads '$(reads "$source")' from NEWS's heading '$heading'"

# edge | the heading's date
while IFS='|' read -r edge date; do
  edge=$(echo $edge) date=$(echo $date)
  tree=$scratch/$edge
  mkdir -p "$tree/packaging" "$tree/tools"
  cp "$source/packaging/news.cmake" "$tree/packaging/" && cp "$source/tools/news-heading" "$tree/tools/"
  printf 'greet 2.10.3 (%s)\n\n  * A release.\n' "$date" >"$tree/NEWS"
  ours=$(reads "$tree")
  expected="2.10.3 $date $(date -u -d "$date" +%s)"
  [ "$ours" = "$expected" ] || fail "$edge: news.cmake reads '$ours', date(1) '$expected'"
done <<'END'
epoch          | 1970-01-01
leap_day       | 2024-02-29
after_leap_day | 2024-03-01
leap_century   | 2000-02-29
no_leap_2100   | 2100-03-01
year_end       | 2026-12-31
new_year       | 2027-01-01
END
# heading | why news.cmake refuses it
while IFS='|' read -r heading why; do
  heading=$(echo $heading)
  printf '%s\n\n  * A release.\n' "$heading" >"$scratch/epoch/NEWS"
  out=$(reads "$scratch/epoch")
  echo "$out" | grep -q 'NEWS: its latest entry is not headed' || fail "news.cmake takes '$heading' ($why): $out"
done <<'END'
greet 1.0 (2026-12-22)        | a version of two parts
greet 1.0.0 2026-12-22        | no parentheses
greet 1.0.0 (22 Dec 2026)     | a date of another form
* greet 1.0.0 (2026-12-22)    | something before the name
END

# Debian's and Fedora's versions of the release.
versions=$(CMAKE=$cmake sh "$source/tools/check-versions" 2>&1) || fail "$versions"

# The tarball, from a copy of the checkout as it is (tools/dist packs only
# what was committed), unpacked where there is no git, configures and builds
# greet and its manual page; the same with a Debian-only entry on top of
# debian/changelog. It is signed by a throwaway key, in a keyring whose path
# is short enough for gpg-agent's sockets.
sh "$source/tests/copy-source.sh" "$source" "$scratch/nmu" "$scratch"
export GNUPGHOME="$(mktemp -d /tmp/greet-gpg.XXXXXX)"
# uscan garbles a path that is not ASCII: its folders are in a plain one.
plain=$(mktemp -d /tmp/greet-uscan.XXXXXX)
trap 'gpgconf --kill all; rm -rf "$GNUPGHOME" "$plain"' EXIT
gpg --batch --passphrase '' --quick-gen-key 'greet release <release@example.org>' ed25519 sign 2d 2>>"$scratch/gpg.log"
tarball=$(GREET_OPENPGP_KEY=release@example.org sh "$scratch/nmu/tools/dist" "$scratch") || fail "tools/dist fails"
! tar -tzf "$tarball" | grep -q "^greet-$version/debian/" || fail "the release tarball holds debian/"

# The home page served from a folder here, with the release's whole folder
# where the spec file's Source0 says (its releases/), the other packages of
# the release and their checksums and signatures beside the source tarball;
# debian/watch pointed there, and the key that signed it the
# debian/upstream/signing-key.asc of uscan's copy.
"$cmake" -DSOURCE_DIR="$source" -DOUTPUT_DIR="$scratch/facts" -P "$source/tests/packages/write-release-facts.cmake" ||
  fail "cannot read the release"
homepage=$(cat "$scratch/facts/homepage")
mkdir -p "$scratch/www/releases" "$plain/watch/debian/upstream"
cp "$tarball" "$tarball.asc" "$scratch/www/releases/"
for package in Linux.tar.gz Linux-arm64.tar.gz win32.zip win32-tests.zip; do
  for file in "greet-$version-$package" "greet-$version-$package.sha256" "greet-$version-$package.asc"; do
    echo "$file" >"$scratch/www/releases/$file"
  done
done
echo SHA256SUMS >"$scratch/www/releases/SHA256SUMS"
mkdir "$plain/watch/debian/source"
cp "$source/debian/changelog" "$plain/watch/debian/"
cp "$source/debian/source/format" "$plain/watch/debian/source/"
gpg --armor --export release@example.org >"$plain/watch/debian/upstream/signing-key.asc"
python3 -c 'import functools, http.server, sys
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
  functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1]))
print(server.server_address[1], flush=True)
server.serve_forever()' "$scratch/www" >"$scratch/port" 2>/dev/null &
server=$!
while [ ! -s "$scratch/port" ] && kill -0 "$server" 2>/dev/null; do sleep 0.1; done
served=http://127.0.0.1:$(cat "$scratch/port")
sed "s|^$homepage/|$served/|" "$source/debian/watch" >"$plain/watch/debian/watch"
found=$(cd "$plain/watch" && uscan --report --dehs 2>&1 | sed -n 's|.*<upstream-url>\(.*\)</upstream-url>.*|\1|p')
[ "$found" = "$served/releases/$(basename "$tarball")" ] ||
  fail "uscan, by debian/watch, finds '$found', not the release tarball under the home page's releases/"
# Downloaded as a packager does, its signature checked against that key.
mkdir "$plain/downloads"
(cd "$plain/watch" && uscan --download-current-version --destdir "$plain/downloads") >"$scratch/uscan.log" 2>&1 ||
  fail "uscan does not download the release tarball and its signature: $(tail -n 3 "$scratch/uscan.log")"
cmp -s "$tarball" "$plain/downloads/greet_$version.orig.tar.gz" ||
  fail "uscan's orig, greet_$version.orig.tar.gz, is not the release tarball"
kill "$server"

{ printf 'greet (%s-1.1) unstable; urgency=medium\n\n  * Non-maintainer upload.\n\n' "$version"
  printf ' -- A Developer <a@example.org>  Mon, 10 May 2027 12:00:00 +0000\n\n'
  cat "$source/debian/changelog"; } >"$scratch/nmu/debian/changelog"
mkdir "$scratch/nmu-out"
nmu=$(sh "$scratch/nmu/tools/dist" "$scratch/nmu-out") || fail "tools/dist fails beside a Debian-only entry"
cmp -s "$tarball" "$nmu" || fail "a Debian-only changelog entry changes the release tarball"
tar -xzf "$tarball" -C "$scratch"
# (As root, git is hidden from the builds.)
hide=
[ "$(id -u)" != 0 ] || hide="unshare --mount"
for tree in "$scratch/greet-$version" "$scratch/nmu"; do
  $hide sh -c '[ -z "$3" ] || mount --bind /dev/null "$(command -v git)"
    "$1" -S "$2" -B "$2/out" >"$2/build.log" 2>&1 && "$1" --build "$2/out" >>"$2/build.log" 2>&1
  ' sh "$cmake" "$tree" "$hide" || fail "$tree does not configure and build: $(tail -n 5 "$tree/build.log")"
done
cmp -s "$scratch/greet-$version/out/man/greet.1" "$scratch/nmu/out/man/greet.1" ||
  fail "a Debian-only changelog entry changes the manual page: $(diff "$scratch/greet-$version/out/man/greet.1" "$scratch/nmu/out/man/greet.1")"
[ "$failed" = 0 ] && echo "news.cmake reads NEWS as date(1) does; Debian's and Fedora's versions are NEWS's;" \
  "the tarball has no debian/ and builds alone, and is the same, with its manual page, beside a Debian-only entry"
exit "$failed"
