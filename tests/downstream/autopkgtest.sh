#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Runs debian/tests on the .deb of ARCH in DEB_DIR as Debian's CI runs them:
# the package installed in a fresh chroot unpacked from TARBALL, its apt
# lists brought up to date, with /proc and terminals of its own in a mount
# namespace of this script's (autopkgtest-virt-chroot), and the tests run in
# the project's own files. With a PATH and FILE, the .deb is first repacked
# with FILE there (repack.sh), and every test must fail.
# usage: autopkgtest.sh SOURCE_DIR WORK_DIR BUILD_DIR TARBALL DEB_DIR ARCH [PATH FILE]
set -eu
src=$1 work=$2 build=$3 tarball=$4 debs=$5 arch=$6
here=$(dirname "$0")
if [ "$(id -u)" != 0 ]; then
  echo "the chroot is made and entered as root alone"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work/root"
sh "$here/../copy-source.sh" "$src" "$work/source" "$build"
deb=$(ls "$debs"/greet_*_"$arch".deb)
[ $# = 6 ] || deb=$(sh "$here/repack.sh" "$deb" "$work" "$7" "$8")
tar -xf "$tarball" -C "$work/root"
export work deb
status=0
unshare --mount --propagation private sh -eu -c '
  mount -t proc proc "$work/root/proc"
  mount -t devpts -o newinstance,ptmxmode=0666 devpts "$work/root/dev/pts"
  mount --bind "$work/root/dev/pts/ptmx" "$work/root/dev/ptmx"
  # The commands in the chroot inherit the environment: a TMPDIR outside it
  # is not there.
  env -u TMPDIR autopkgtest --apt-upgrade --timeout-install=600 --timeout-test=300 --output-dir="$work/out" \
    --no-built-binaries "$deb" "$work/source/" -- chroot "$work/root"
' >"$work/log" 2>&1 || status=$?
rm -rf "$work/root"
cat "$work/out/summary"
if [ $# = 6 ]; then
  [ "$status" = 0 ] || { cat "$work/log"; echo "FAIL: autopkgtest exits $status"; exit 1; }
else
  # 4: a test failed; and the table failed cases, rather than not building.
  [ "$status" = 4 ] && ! grep -qv ' FAIL ' "$work/out/summary" && grep -q '^\[  FAILED  \] ' "$work/log" ||
    { cat "$work/log"; echo "FAIL: autopkgtest exits $status: a test passed the wrong package, or the table ran no case"; exit 1; }
fi
