#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Copies the project's own files to DEST: in a git checkout, those that git
# tracks or would track; in a release tarball, all but the build folder.
# usage: copy-source.sh SOURCE_DIR DEST BUILD_DIR
set -eu
src=$(cd "$1" && pwd -P) dest=$2 build=$(cd "$3" && pwd -P)
rm -rf "$dest"
mkdir -p "$dest"
if [ "$(git -C "$src" rev-parse --show-toplevel 2>/dev/null)" = "$src" ]; then
  (cd "$src" && git ls-files -z --cached --others --exclude-standard |
    tar -cf - --null --ignore-failed-read -T -) | tar -xf - -C "$dest"
else
  tar -cf - -C "$src" --exclude=./.git --exclude=./build --exclude="./${build#"$src"/}" . | tar -xf - -C "$dest"
fi
