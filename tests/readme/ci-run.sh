#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# The README's line that runs the suite must be a whole line of .ci/run. In
# fixtures of a source whose README.md holds that line alone (with NEWS,
# tools/dist and what it runs, which copying a source needs), readme.sh must
# pass a .ci/run that holds it as a line, and fail one that holds it only
# inside a longer line, saying so.
# usage: ci-run.sh SOURCE_DIR WORK_DIR BUILD_DIR
set -u
. "$(dirname "$0")/../fixture-verdict.sh"
src=$1 work=$2 build=$3
rm -rf "$work"
heading="Build, test and install"
line=$(grep -m 1 -e '--preset dev$' "$src/README.md")
[ -n "$line" ] || { echo "FAIL: no line of $src/README.md runs the dev workflow"; exit 1; }
failed=0
while IFS='|' read -r row run fails; do
  fix=$work/$row
  mkdir -p "$fix/source/.ci" "$fix/source/tools" "$fix/source/packaging"
  cp "$src/NEWS" "$fix/source/"
  cp "$src/tools/dist" "$src/tools/news-heading" "$src/tools/source-files" "$fix/source/tools/"
  cp "$src/packaging/news.cmake" "$src/packaging/root-tarball.sh" "$fix/source/packaging/"
  printf '## %s\n\n```sh\n%s\n```\n' "$heading" "$line" >"$fix/source/README.md"
  printf '#!/bin/sh\n%s%s%s\n' "${run%%@*}" "$line" "${run#*@}" >"$fix/source/.ci/run"
  sh "$(dirname "$0")/readme.sh" "$fix/source" "$fix/work" "$build" "$heading" >"$fix/log" 2>&1
  status=$?
  if [ -n "$fails" ]; then
    verdict "$row" "$status" "$fix/log" \
      "FAIL: \`$line\` runs the suite, which cannot run itself, and is not what CI runs (.ci/run)"
  else
    verdict "$row" "$status" "$fix/log"
  fi
done <<'END'
the_whole_line|@|
inside_a_longer_line|@ && echo the suite passed|fails
END
[ "$failed" = 0 ] && echo "readme.sh takes the README's line in .ci/run only as a whole line"
exit "$failed"
