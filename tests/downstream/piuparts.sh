#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# piuparts' test of the .deb of ARCH in DEB_DIR: installed in a fresh chroot
# unpacked from TARBALL, with the apt sources it was made from, then removed
# and purged, it must leave the system as it was. With a PATH and FILE, the
# .deb is first repacked with FILE there (repack.sh), and piuparts must find
# what purging left.
# usage: piuparts.sh WORK_DIR TARBALL DEB_DIR ARCH [PATH FILE]
set -eu
work=$1 tarball=$2 debs=$3 arch=$4
if [ "$(id -u)" != 0 ]; then
  echo "piuparts runs as root alone: it enters its chroot and mounts in it"
  exit 77
fi
. /etc/os-release
rm -rf "$work"
mkdir -p "$work"
deb=$(ls "$debs"/greet_*_"$arch".deb)
[ $# = 4 ] || deb=$(sh "$(dirname "$0")/repack.sh" "$deb" "$work" "$5" "$6")
status=0
# In namespaces of its own, which end with it, and its chroot's mounts with them.
unshare --mount --propagation private --pid --fork --mount-proc piuparts --basetgz="$tarball" --keep-sources-list \
  --distribution="$VERSION_CODENAME" --no-upgrade-test --tmpdir="$work" --log-file="$work/log" "$deb" >/dev/null 2>&1 || status=$?
if [ $# = 4 ]; then
  [ "$status" = 0 ] || { cat "$work/log"; echo "FAIL: piuparts exits $status"; exit 1; }
  grep 'PASS: All tests' "$work/log"
else
  grep 'FAIL: Package purging left files' "$work/log" ||
    { cat "$work/log"; echo "FAIL: piuparts exits $status, and finds nothing left by purging"; exit 1; }
fi
