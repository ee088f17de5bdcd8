# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Sourced by the tables of fixtures that a check must pass or fail.
# verdict ROW STATUS LOG [LINE...]: with no LINE, the check must have passed
# the row (status 0); with them, failed it (status 1), each LINE a whole
# line of LOG. Otherwise the log is shown, and the row fails (failed=1).
verdict() {
  row=$1 status=$2 log=$3
  shift 3
  if [ $# = 0 ]; then
    [ "$status" = 0 ] && return
    cat "$log"
    echo "FAIL: $row: failed where it must pass (status $status)"
  else
    held=$([ "$status" = 1 ] && echo yes)
    for line; do grep -qxF -- "$line" "$log" || held=; done
    [ -n "$held" ] && return
    cat "$log"
    echo "FAIL: $row: did not fail (status 1, here $status) writing:"
    printf '  %s\n' "$@"
  fi
  failed=1
}
