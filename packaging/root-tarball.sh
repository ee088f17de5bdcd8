#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Writes ARCHIVE, a .tar.gz of GNU tar's format whose entries are root's,
# compressed without a name or time stamp: its bytes are the same whoever
# makes it. What it holds, in what order, and their modes and time stamps
# are given by the TAR_OPTIONs. Fails if tar or gzip fails.
# usage: root-tarball.sh ARCHIVE TAR_OPTION...
set -eu
archive=$1
shift
tar -cf "$archive" --use-compress-program='gzip -9n' --format=gnu --owner=root:0 --group=root:0 "$@"
