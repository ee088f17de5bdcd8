#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Makes the clean system that the installed package is tested in: Debian's
# buildd variant of this machine's release, from this machine's own apt
# sources, as a tarball that autopkgtest and piuparts both unpack.
# usage: chroot.sh TARBALL
set -eu
tarball=$1
if [ "$(id -u)" != 0 ]; then
  echo "the chroot is made and entered as root alone"
  exit 77
fi
. /etc/os-release
mkdir -p "$(dirname "$tarball")"
rm -f "$tarball"
# In namespaces of its own, which end with it, and its mounts with them.
unshare --mount --propagation private --pid --fork --mount-proc \
  mmdebstrap --quiet --variant=buildd "$VERSION_CODENAME" "$tarball" - </etc/apt/sources.list.d/debian.sources
