# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Sourced by the suite's scripts. is_the_line [crlf]: whether standard input
# is exactly the line greet writes, Hello and a line feed (crlf: a carriage
# return and a line feed, as on Windows), byte for byte.
is_the_line() { [ "$(od -An -tx1)" = " 48 65 6c 6c 6f${1:+ 0d} 0a" ]; }
