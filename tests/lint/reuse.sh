#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Runs reuse lint on the project's own files, not on build output: a copy of
# them, so that a release tarball with a build folder inside is linted as its
# git checkout would be.
# usage: reuse.sh SOURCE_DIR SCRATCH_DIR BUILD_DIR
set -eu
sh "$(dirname "$0")/../copy-source.sh" "$1" "$2" "$3"
exec reuse --root "$2" lint
