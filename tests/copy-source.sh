#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Copies the project's own files to DEST as the working tree has them
# (tools/source-files), debian/ too, but BUILD_DIR where that is inside the
# source, with the modes and owner that tools/dist gives them. The copy is a
# checkout of its own whose one commit holds them all, so that
# tools/dist, which packs only what was committed, takes it as it is.
# usage: copy-source.sh SOURCE_DIR DEST BUILD_DIR
set -eu
src=$(cd "$1" && pwd -P) dest=$2 build=$(cd "$3" && pwd -P)
rm -rf "$dest"
mkdir -p "$dest"
set -- .
case $build in "$src"/*) set -- "$@" ":!${build#"$src"/}" ;; esac
cd "$src"
sh tools/source-files "$@" | tar -cf - --null -T - --ignore-failed-read --owner=root:0 --group=root:0 --mode=u+rw,go-w,a+rX | tar -xf - -C "$dest"
cd "$dest"
git() { command git -c user.name=greet -c user.email=greet@example.org -c commit.gpgsign=false "$@"; }
git init -q -b main
git add -A
git commit -q -m 'The source as the suite found it'
