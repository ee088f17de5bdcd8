#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Installs the build tree under an unusual prefix and checks that greet and
# its manual page land where a shell and man look for them.
# usage: check-install.sh BUILD_DIR SCRATCH_DIR
set -eu
. "$(dirname "$0")/../is-the-line.sh"
build=$1 prefix=$2/opt/greet\ prefix
rm -rf "$2"
cmake --install "$build" --prefix "$prefix" >/dev/null
PATH="$prefix/bin" greet | is_the_line ||
  { echo "FAIL: $prefix/bin/greet does not print Hello"; exit 1; }
MANPATH="$prefix/share/man" man -w greet | grep -qx "$prefix/share/man/man1/greet.1.gz" ||
  { echo "FAIL: man does not find greet.1 under $prefix/share/man"; exit 1; }
echo "installed under $prefix: bin/greet, share/man/man1/greet.1.gz"
