#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Copies the project's own files to DEST: what its source tarball holds
# (tools/dist), and debian/ beside it, without what a build of the package
# wrote there (.gitignore names it), but BUILD_DIR where that is inside the
# source.
# usage: copy-source.sh SOURCE_DIR DEST BUILD_DIR
set -eu
src=$(cd "$1" && pwd -P) dest=$2 build=$(cd "$3" && pwd -P)
rm -rf "$dest"
mkdir -p "$dest"
tarball=$(sh "$src/tools/dist" "$dest")
tar -xzf "$tarball" -C "$dest" --strip-components=1
rm -f "$tarball"
# .gitignore read by git, against an empty repository of its own.
empty=$(mktemp -d)
trap 'rm -rf "$empty"' EXIT
git init -q "$empty"
(cd "$src" && git --git-dir="$empty/.git" --work-tree=. ls-files -z --others --exclude-standard -- debian |
  tar -cf - --null -T -) | tar -xf - -C "$dest"
case $build in "$src"/*) rm -rf "$dest/${build#"$src"/}" ;; esac
