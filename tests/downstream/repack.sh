#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Makes a wrong package: the .deb DEB with FILE put at PATH (usr/bin/greet,
# DEBIAN/postinst), as DEST_DIR/<DEB's name>, whose path it prints.
# usage: repack.sh DEB DEST_DIR PATH FILE
set -eu
deb=$1 dest=$2 path=$3 file=$4
rm -rf "$dest/package"
dpkg-deb -R "$deb" "$dest/package"
install -m 0755 "$file" "$dest/package/$path"
dpkg-deb --root-owner-group -b "$dest/package" "$dest/$(basename "$deb")" >/dev/null
rm -rf "$dest/package"
echo "$dest/$(basename "$deb")"
