#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Copies the project's own files to DEST: what its source tarball holds
# (tools/dist), and debian/ beside it, but BUILD_DIR where that is inside the
# source.
# usage: copy-source.sh SOURCE_DIR DEST BUILD_DIR
set -eu
src=$(cd "$1" && pwd -P) dest=$2 build=$(cd "$3" && pwd -P)
rm -rf "$dest"
mkdir -p "$dest"
tarball=$(sh "$src/tools/dist" "$dest")
tar -xzf "$tarball" -C "$dest" --strip-components=1
rm -f "$tarball"
cp -R "$src/debian" "$dest/"
case $build in "$src"/*) rm -rf "$dest/${build#"$src"/}" ;; esac
