#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Runs the commands of README.md's code block under HEADING, as a user runs
# them, one after the other in a copy of the source, and checks that each
# leaves what the README says it makes. The README's `dev` workflow is what
# CI runs (.ci/run): the suite cannot run itself, so that line is checked
# against .ci/run instead.
# usage: readme.sh SOURCE_DIR WORK_DIR BUILD_DIR HEADING
set -eu
. "$(dirname "$0")/../is-the-line.sh"
src=$1 work=$2 build=$3 heading=$4
rm -rf "$work"
mkdir -p "$work"
commands=$(awk -v heading="## $heading" '/^## / { in_section = ($0 == heading) }
  in_section && /^```/ { in_block = !in_block; next } in_section && in_block' "$src/README.md")
[ -n "$commands" ] || { echo "FAIL: no code block under \"## $heading\" in $src/README.md"; exit 1; }
copy=$work/greet
sh "$(dirname "$0")/../copy-source.sh" "$src" "$copy" "$build"
# ~/rpmbuild and mktemp's folder: rpmbuild cannot work in a path with spaces,
# which then go to a folder of the system's temporary one.
scratch=$work/scratch
case $work in
*[!A-Za-z0-9/._-]*)
  scratch=$(env -u TMPDIR mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  trap 'exit 1' HUP INT TERM ;;
esac
mkdir -p "$scratch/home" "$scratch/tmp"
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-1}
# What the user's machine gives them, kept inside this test's folders, with
# the suite's job count; DESTDIR, for cmake --install alone, stands for the
# system.
destdir=$work/destdir
export HOME="$scratch/home" TMPDIR="$scratch/tmp"
# rpmbuild's scripts go to /var/tmp unless a user's ~/.rpmmacros says
# otherwise: here, where a failed build leaves them for no later run.
echo "%_tmppath $TMPDIR" >"$HOME/.rpmmacros"
export DEB_BUILD_OPTIONS=parallel=$jobs RPM_BUILD_NCPUS=$jobs
# As the README says, on Debian rpmbuild is given --nodeps and the %cmake
# macros that Debian's rpm lacks.
prelude=
command -v dpkg >/dev/null &&
  prelude='rpmbuild() { command rpmbuild --nodeps --load packaging/cmake.macros "$@"; }'

failed=0
fail() { echo "FAIL: $*"; failed=1; }
# has FILE...: each file exists.
has() {
  for file; do
    [ -f "$file" ] || fail "\`$line\` made no $file"
  done
}
# checksums FILE...: each file exists, with a right .sha256 beside it.
checksums() {
  for file; do
    has "$file" "$file.sha256"
    if [ -f "$file.sha256" ] && ! (cd "$(dirname "$file")" && sha256sum --quiet -c "$(basename "$file").sha256"); then
      fail "$file.sha256 is not its checksum"
    fi
  done
}

n=0
printf '%s\n' "$commands" >"$work/commands"
while IFS= read -r line; do
  n=$((n + 1))
  case $line in *"--preset dev"*)
    if grep -Fqx "$line" "$src/.ci/run"; then
      echo "run by CI, as .ci/run: $line"
    else
      fail "\`$line\` runs the suite, which cannot run itself, and is not what CI runs (.ci/run)"
    fi
    continue ;;
  esac
  echo "running: $line"
  (cd "$copy" && case $line in *"cmake --install"*) export DESTDIR="$destdir" ;; esac && sh -ec "$prelude
$line") </dev/null >"$work/$n.log" 2>&1 || { cat "$work/$n.log"; fail "\`$line\` failed"; continue; }
  cd "$copy"
  # What the README says each command makes.
  case $line in *"--preset release"*)
    build/release/greet | is_the_line || fail "\`$line\` did not make a greet that writes the line" ;;
  esac
  case $line in *"--preset package"*) checksums build/release/greet-*-Linux.tar.gz ;; esac
  case $line in *"--preset windows"*) checksums build/windows/greet-*-win32.zip build/windows/greet-*-win32-tests.zip ;; esac
  case $line in *"cmake --install"*)
    set -- "$destdir"/*/*/bin/greet
    has "$1" "${1%/bin/greet}/share/man/man1/greet.1.gz" "${1%/bin/greet}/share/doc/greet/MIT.txt" \
      "${1%/bin/greet}/share/doc/greet/NEWS" "${1%/bin/greet}/share/doc/greet/THIRD-PARTY-NOTICES"
    if [ -f "$1" ] && ! "$1" | is_the_line; then
      fail "the installed $1 does not write the line"
    fi ;;
  esac
  case $line in dpkg-buildpackage*) has "$work"/greet_*.deb ;; esac
  case $line in rpmbuild*) has "$HOME"/rpmbuild/RPMS/*/greet-*.rpm ;; esac
  cd - >/dev/null
done <"$work/commands"
[ "$failed" = 0 ] && echo "each command of the README's \"$heading\" ran and made what it says"
exit "$failed"
