#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Builds the .deb as a Debian packager does, from debian/ in a copy of the
# source, as an ordinary user (nobody, where this runs as root) in a folder
# whose path has spaces and letters that are not ASCII; blhc --debian --all
# reads the log. For the machine's own architecture: `dpkg-buildpackage -us
# -uc -b`, its tests run by dh_auto_test; lintian on the packages and on the
# source package; the hardening of the greet it built; and a second build
# from another path, under umask 0002, with nocheck and GoogleTest hidden,
# must give the same bytes and build no tests. For another: `dpkg-buildpackage
# -a ARCH -Pcross` in a clean chroot, as sbuild builds it, which builds no
# tests and installs no GoogleTest. Either way, the source package then made
# in the built tree (which cleans it first) holds exactly the files of one
# made from a fresh copy, beside the release tarball as its orig.
# The packages, the .changes and the link map of greet are copied into
# WORK_DIR, for the package leg.
# usage: debian.sh SOURCE_DIR WORK_DIR BUILD_DIR ARCH
set -eu
src=$1 work=$2 build=$3 arch=$4
tests=$(cd "$(dirname "$0")/.." && pwd)
rm -rf "$work"
mkdir -p "$work"
native=$(dpkg --print-architecture)
skip() { echo "$1" >"$work/skipped"; echo "SKIP: $1"; exit 77; }
if [ "$arch" != "$native" ]; then
  [ "$(id -u)" = 0 ] || skip "the chroot is made and entered as root alone"
  # Where a suite of the machine's apt sources, which the chroot is made
  # from, has no ARCH (its Release's Architectures: Debian's security suite
  # drops architectures before the release's end), the C library there has
  # no build of ARCH, and sbuild could not build either: a skip, which the
  # package leg's checks of this .deb follow. Any other failure in the
  # chroot fails.
  awk '/^$/ { deb = uri = suites = "" } $1 == "Types:" { deb = / deb( |$)/ } $1 == "URIs:" { uri = $2 }
    $1 == "Suites:" { suites = $0 } deb && uri && suites { n = split(suites, s, " ")
      for (i = 2; i <= n; i++) print uri, s[i]; deb = uri = suites = "" }' \
    /etc/apt/sources.list.d/debian.sources >"$work/suites"
  [ -s "$work/suites" ] || { echo "FAIL: /etc/apt/sources.list.d/debian.sources names no suite"; exit 1; }
  while read -r uri suite; do
    /usr/lib/apt/apt-helper download-file "$uri/dists/$suite/Release" "$work/Release" </dev/null >"$work/release.log" 2>&1 ||
      { cat "$work/release.log"; echo "FAIL: cannot read the Release of $suite"; exit 1; }
    sed -n 's/^Architectures: //p' "$work/Release" | tr ' ' '\n' | grep -qx "$arch" ||
      skip "the machine's mirror has no $arch in $suite (its Release's Architectures)"
  done <"$work/suites"
fi
top=$work as=
# The keyrings, and gpg-agent's sockets with them where there is no
# /run/user/UID, in a short folder: a socket's name holds 107 bytes.
keyrings=$(env -u TMPDIR mktemp -d)
cleanup() {
  GNUPGHOME=$keyrings/keyring gpgconf --kill all 2>/dev/null || :
  GNUPGHOME=$keyrings/keyring gpgconf --remove-socketdir 2>/dev/null || :
  rm -rf "$keyrings"
  [ "$top" = "$work" ] || rm -rf "$top"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM
if [ "$(id -u)" = 0 ]; then
  as="runuser -u nobody --"
  # Where a folder above this one is closed to others, nobody builds in one
  # of the system's temporary ones.
  $as test -x "$work" || top=$(env -u TMPDIR mktemp -d)
fi
here="$top/Bäckerei Süd"
sh "$tests/copy-source.sh" "$src" "$here/greet" "$build"
sh "$tests/copy-source.sh" "$src" "$work/source/greet" "$build"
mkdir "$top/tmp"
export TMPDIR="$top/tmp"
# The orig tarball signed as a release is, by a throwaway key that stands in
# for the release key of debian/upstream/signing-key.asc in both copies.
export GNUPGHOME="$keyrings/keyring"
mkdir -m 700 "$GNUPGHOME"
gpg --batch --passphrase '' --quick-gen-key 'greet test release' ed25519 sign 1d 2>>"$work/keyring.log" ||
  { cat "$work/keyring.log"; echo "FAIL: gpg cannot make the throwaway release key"; exit 1; }
gpgconf --kill all
for copy in "$here/greet" "$work/source/greet"; do
  gpg --export --export-options export-minimal --armor >"$copy/debian/upstream/signing-key.asc"
done
[ -z "$as" ] || chown -R nobody "$top"
# The suite's job count, stated and written first in the log, as sbuild writes it:
# blhc reads from it how far a compile line may stand from the line that
# announces it.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-1}
echo "DEB_BUILD_OPTIONS=parallel=$jobs" >"$work/build.log"
if [ "$arch" = "$native" ]; then
  (cd "$here/greet" && $as env DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b) >>"$work/build.log" 2>&1 ||
    { cat "$work/build.log"; echo "FAIL: dpkg-buildpackage failed"; exit 1; }
else
  # As sbuild cross-builds: in a clean chroot of this machine's release, made
  # for the occasion, with ARCH added to dpkg's architectures there, and the
  # cross toolchain and the build's cross dependencies (libc6-dev:ARCH among
  # them) installed there by apt; as nobody, with the cross profile alone.
  # The host gets nothing of ARCH. The built tree and what it made come back.
  # mmdebstrap and all it starts run in namespaces of their own, which end
  # with it, and the chroot's mounts with them, whatever ended the build.
  . /etc/os-release
  export here arch jobs
  unshare --mount --propagation private --pid --fork --mount-proc mmdebstrap --quiet --variant=buildd \
    --architectures="$native,$arch" \
    --customize-hook='mkdir "$1/build" && cp -a "$here/greet" "$1/build/" && chown -R nobody "$1/build"' \
    --customize-hook='chroot "$1" apt-get -y -q install crossbuild-essential-"$arch" libc6-dev:"$arch"' \
    --customize-hook='chroot "$1" apt-get -y -q build-dep -a"$arch" -Pcross /build/greet' \
    --customize-hook='chroot "$1" runuser -u nobody -- sh -c \
      "cd /build/greet && DEB_BUILD_OPTIONS=parallel=$jobs dpkg-buildpackage -us -uc -b -a$arch -Pcross"' \
    --customize-hook='rm -rf "$here/greet" && cp -a "$1/build/." "$here/"' \
    "$VERSION_CODENAME" /dev/null - </etc/apt/sources.list.d/debian.sources >>"$work/build.log" 2>&1 ||
    { cat "$work/build.log"; echo "FAIL: the cross build in the chroot failed"; exit 1; }
fi

failed=0
fail() { echo "FAIL: $*"; failed=1; }
# The source package, from the fresh copy in $work/source and from the built
# tree, which dpkg-buildpackage -S cleans first, each beside the release
# tarball that the fresh copy makes, under the orig's name: the same files,
# and the orig of the .dsc is the release tarball byte for byte.
check_source() {
  release=$(GREET_OPENPGP_KEY='greet test release' sh "$work/source/greet/tools/dist" "$work/source")
  gpgconf --kill all
  orig=$work/source/greet_${version%-*}.orig.tar.gz
  mv "$release" "$orig"
  mv "$release.asc" "$orig.asc"
  sum=$(sha256sum <"$orig" | cut -d ' ' -f 1)
  (cd "$work/source" && dpkg-source -b greet) >"$work/source.log" 2>&1 ||
    fail "dpkg-source cannot build the source package: $(tail -n 5 "$work/source.log")"
  grep -qx " $sum [0-9]* $(basename "$orig")" "$work/source/greet_$version.dsc" ||
    fail "the .dsc's orig is not the release tarball (sha256 $sum)"
  cp "$orig" "$orig.asc" "$here"
  [ -z "$as" ] || chown nobody "$here"/*.orig.tar.gz*
  (cd "$here/greet" && $as dpkg-buildpackage -us -uc -S) >"$work/built-source.log" 2>&1 ||
    fail "dpkg-buildpackage -S in the built tree fails: $(tail -n 5 "$work/built-source.log")"
  for dir in "$work/source" "$here"; do
    dpkg-source -x "$dir/greet_$version.dsc" "$dir/unpacked" >/dev/null 2>&1 || fail "dpkg-source cannot unpack $dir"
  done
  diff -r "$work/source/unpacked" "$here/unpacked" >"$work/source.diff" ||
    fail "the source package made in the built tree differs from a fresh one: $(head -n 20 "$work/source.diff")"
}
cp "$here"/*.deb "$here"/*.changes "$here"/*.buildinfo "$here"/greet/obj-*/greet.linked "$work"
# --debian: the PIE that Debian's gcc makes by default needs no -fPIE on
# the line, which blhc --all alone asks for on every compile line.
blhc --debian --all "$work/build.log" || fail "blhc finds flags missing in the build log"
version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)

# The -dbgsym package holds greet's debug information, under its build ID.
id=$(readelf -nW "$here"/greet/obj-*/greet | sed -n 's/.*Build ID: *//p')
dpkg-deb -c "$here/greet-dbgsym_${version}_$arch.deb" |
  grep -q "/usr/lib/debug/\.build-id/$(echo "$id" | cut -c1-2)/$(echo "$id" | cut -c3-)\.debug$" ||
  fail "greet-dbgsym holds no debug information for greet's build ID $id"
if [ "$arch" != "$native" ]; then
  # The cross profile builds no tests, which could not run, and has apt
  # install no GoogleTest for them.
  [ ! -e "$(ls -d "$here"/greet/obj-*)/tests" ] || fail "the cross build builds tests"
  ! grep -q "libgtest-dev:$arch" "$work/build.log" || fail "the cross build installs libgtest-dev:$arch"
  check_source
  echo "built $(cd "$here" && ls ./*.deb | tr '\n' ' ')"
  exit "$failed"
fi

grep -E '^[0-9]+% tests passed' "$work/build.log" || fail "dh_auto_test ran no tests"
greet=$(ls "$here"/greet/obj-*/greet)
sh "$tests/hardening/check-elf.sh" "$greet" "$arch" dynamic "$(dirname "$greet")/compile_commands.json" || failed=1
sh "$tests/hardening/checksec.sh" "$greet" >/dev/null || fail "checksec finds the hardening missing"

# nocheck as an option and as a profile needs no GoogleTest, and builds none.
again="$work/again"
sh "$tests/copy-source.sh" "$src" "$again/greet" "$build"
mkdir "$work/empty" "$again/tmp"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
export again work multiarch
unshare --map-root-user --mount sh -eu -c '
  for hidden in /usr/include/gtest /usr/include/gmock /usr/src/googletest /usr/lib/$multiarch/cmake/GTest; do
    mount --bind "$work/empty" "$hidden"
  done
  cd "$again/greet" && umask 0002 && TMPDIR=$again/tmp DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc -b -Pnocheck
' >"$work/again.log" 2>&1 ||
  { cat "$work/again.log"; echo "FAIL: the nocheck build without GoogleTest failed"; exit 1; }
# A build with the tests leaves the case table's program; one without, no
# folder of tests at all.
[ -x "$(ls -d "$here"/greet/obj-*)/tests/greet_test" ] || fail "the build with its tests left no tests/greet_test"
[ ! -e "$(ls -d "$again"/greet/obj-*)/tests" ] || fail "the nocheck build builds tests"
for deb in "$here"/*.deb; do
  cmp -s "$deb" "$again/$(basename "$deb")" || fail "$(basename "$deb") differs when built from another path"
done
check_source
for package in "$work"/greet_*.changes "$work/source"/greet_*.dsc; do
  sh "$tests/packages/lintian.sh" "$package" || fail "lintian reports tags on $(basename "$package")"
done
[ "$failed" = 0 ] && echo "built, tested and checked; from another path, with nocheck, the same bytes:" \
  "$(cd "$here" && ls ./*.deb | tr '\n' ' ')"
exit "$failed"
