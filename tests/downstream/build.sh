#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Builds greet as its users and packagers do, with commands of their own
# rather than the presets, from a copy of the source in a folder whose path
# has spaces and non-ASCII letters; then checks what the build made. A row:
#   plain           a CMake user's configure, build and install, as nobody,
#                   where GoogleTest is not installed: greet alone, optimised
#                   and hardened, a static PIE on amd64; asking for the tests
#                   there stops configure with one line naming the package
#   fedora          Fedora's compiler and linker flags (LTO, its own fortify
#                   level, debug information), with the tests, on a Linux
#                   that is not Debian: no dpkg, /usr/share/doc or
#                   /usr/share/common-licenses; the installed notices still
#                   name each library with its licence and version, and
#                   carry the texts
#   sanitizer       AddressSanitizer and UBSan in CXXFLAGS and LDFLAGS: greet
#                   linked dynamically, as configure says; the tests pass; the
#                   build warns of the runtime that the notices do not cover,
#                   and an install stops, saying why, before it writes a file
#   multi-config    Ninja Multi-Config: the default build is the optimised,
#                   hardened one, and install and cpack work for it
#   emulator        a toolchain file of the user's own for arm64 with CMake's
#                   emulator, and GoogleTest built for arm64: the tests pass
#   packager-flags  dpkg-buildflags' flags exported and the Windows leg on:
#                   they reach the native build, not the Windows tree and
#                   its test kit, which that build configures
# usage: build.sh ROW SOURCE_DIR WORK_DIR BUILD_DIR ARCH
set -eu
row=$1 src=$2 work=$3 arch=$5
tests=$(cd "$(dirname "$0")/.." && pwd)
. "$tests/is-the-line.sh"
rm -rf "$work"
mkdir -p "$work/empty"
tree="$work/Quelle, größer" out="$work/Bau, größer" prefix="$work/Ziel, größer"

# What the row hides of the system, as whom it builds, and how.
hide= user= tested=yes installed=yes target= extra=:
set --
case $row in
plain)
  hide="/usr/include/gtest /usr/include/gmock $(ls -d /usr/lib/*/cmake/GTest)" user=nobody tested=
  extra='! cmake -S "$tree" -B "$work/with tests" -DBUILD_TESTING=ON >"$work/with-tests.log" 2>&1' ;;
fedora)
  hide="/usr/share/doc /usr/share/common-licenses $(ls /usr/bin/dpkg*)"
  # Without dpkg the notices ask rpm, whose database Debian's rpm keeps in
  # the home folder.
  mkdir "$work/home" && export HOME="$work/home"
  export CFLAGS="-O2 -flto=auto -ffat-lto-objects -fexceptions -g -grecord-gcc-switches -pipe -Wall \
-Werror=format-security -Wp,-D_FORTIFY_SOURCE=3 -Wp,-D_GLIBCXX_ASSERTIONS -fstack-protector-strong \
-fasynchronous-unwind-tables -fstack-clash-protection -fcf-protection"
  export CXXFLAGS="$CFLAGS" LDFLAGS="-Wl,-z,relro -Wl,--as-needed -Wl,-z,now -flto=auto"
  set -- -DCMAKE_BUILD_TYPE=RelWithDebInfo ;;
sanitizer)
  export CXXFLAGS=-fsanitize=address,undefined LDFLAGS=-fsanitize=address,undefined
  installed= extra='! cmake --install "$out" --prefix "$prefix" >"$work/install.log" 2>&1' ;;
multi-config)
  set -- -G "Ninja Multi-Config"
  tested=
  extra='cpack --config "$out/CPackConfig.cmake" -G TGZ -B "$work/packages"' ;;
emulator)
  cat >"$work/arm64.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static -L /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu "$work/gtest")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
  {
    cmake -S /usr/src/googletest -B "$work/gtest-build" --toolchain "$work/arm64.cmake" -DBUILD_GMOCK=OFF \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr && cmake --build "$work/gtest-build" &&
      DESTDIR="$work/gtest" cmake --install "$work/gtest-build"
  } >"$work/gtest.log" 2>&1 || { cat "$work/gtest.log"; exit 1; }
  set -- --toolchain "$work/arm64.cmake" ;;
packager-flags)
  eval "$(dpkg-buildflags --export=sh)"
  set -- -DBUILD_TESTING=ON -DGREET_TEST_WINDOWS=ON "-DGREET_SBOM_MODULES=$src/tools/sbom/node_modules"
  tested= installed= target="--target greet_windows" ;;
*) echo "no row $row"; exit 2 ;;
esac
if [ -n "$tested" ]; then
  set -- "$@" -DBUILD_TESTING=ON
fi
# The skips, said before the work.
if [ -n "$hide$user" ]; then
  [ "$(id -u)" = 0 ] || { echo "SKIP: hiding system folders and building as another user need root"; exit 77; }
  if [ -n "$user" ]; then
    chown "$user" "$work"
    runuser -u "$user" -- test -w "$work" || { echo "SKIP: $user cannot reach $work"; exit 77; }
  fi
fi
sh "$tests/copy-source.sh" "$src" "$tree" "$work"
export tree out prefix work tested installed target extra
steps='cmake -S "$tree" -B "$out" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" && cmake --build "$out" $target &&
  { [ -z "$installed" ] || cmake --install "$out" --prefix "$prefix"; } &&
  { [ -z "$tested" ] || ctest --test-dir "$out" --output-on-failure -j"${CMAKE_BUILD_PARALLEL_LEVEL:-1}"; } && eval "$extra"'
if [ -n "$hide$user" ]; then
  [ -z "$user" ] || chown -R "$user" "$work"
  export hide user steps
  unshare --mount sh -eu -c '
    for path in $hide; do
      if [ -d "$path" ]; then mount --bind "$work/empty" "$path"; else mount --bind /dev/null "$path"; fi
    done
    ${user:+runuser -u "$user" --} sh -c "$steps" sh "$@"' sh "$@"
else
  sh -c "$steps" sh "$@"
fi >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
grep -E '^[0-9]+% tests passed' "$work/build.log" || true

failed=0
fail() { echo "FAIL: $*"; failed=1; }
greet=$out/greet
commands=$out/compile_commands.json
case $row in
plain)
  ! grep 'Building CXX' "$work/build.log" | grep -v 'src/main\.cpp' || fail "the build compiled more than greet"
  for file in bin/greet share/man/man1/greet.1.gz share/doc/greet/MIT.txt share/doc/greet/NEWS \
    share/doc/greet/THIRD-PARTY-NOTICES; do
    [ -f "$prefix/$file" ] || fail "the install has no $file"
  done
  if [ "$arch" = amd64 ]; then
    ! readelf -lW "$greet" | grep -q INTERP && ! readelf -dW "$greet" | grep -q NEEDED ||
      fail "greet is not a static PIE: it has a PT_INTERP or NEEDED"
  fi
  errors=$(grep -A1 '^CMake Error' "$work/with-tests.log" | grep -v '^CMake Error\|^--' || true)
  [ "$(echo "$errors" | wc -l)" = 1 ] && echo "$errors" | grep -q libgtest-dev ||
    fail "-DBUILD_TESTING=ON without GoogleTest did not stop with one line naming libgtest-dev: $errors" ;;
fedora)
  notices=$prefix/share/doc/greet/THIRD-PARTY-NOTICES
  for expected in "^  Version:   2\.[0-9]+$" "^  Version:   GCC [0-9.]+$" "^ *GNU LESSER GENERAL PUBLIC LICENSE$" \
    "^ *GNU GENERAL PUBLIC LICENSE$" "^GCC RUNTIME LIBRARY EXCEPTION$"; do
    grep -Eq "$expected" "$notices" || fail "the notices have no line $expected"
  done ;;
sanitizer)
  grep -q 'greet: the flags ask for a sanitizer (-fsanitize=address,undefined).*so greet is a dynamic PIE' \
    "$work/build.log" || fail "configure did not say that greet is linked dynamically for the sanitizer"
  # CMake wraps a warning's lines.
  tr -s '\n ' '  ' <"$work/build.log" | grep -q 'which the notices do not cover' ||
    fail "the build did not warn of the sanitizer's runtime, which the notices do not cover"
  "$greet" | is_the_line || fail "the sanitized greet does not print the line"
  grep -q 'a sanitizer build (-fsanitize=address,undefined) is for testing only' "$work/install.log" ||
    fail "the install did not say why it stops: $(cat "$work/install.log")"
  [ -z "$(find "$prefix" -type f 2>/dev/null)" ] || fail "the install wrote files before it stopped" ;;
multi-config)
  greet=$out/Release/greet commands=$work/release-commands.json
  grep -F 'CMAKE_INTDIR=\\\"Release\\\"' "$out/compile_commands.json" >"$commands"
  for config in Debug RelWithDebInfo MinSizeRel; do
    [ ! -e "$out/$config/greet" ] || fail "the default build made the $config greet"
  done
  [ -f "$prefix/bin/greet" ] || fail "the install has no bin/greet"
  tar -tzf "$work/packages/"greet-*.tar.gz | grep -q '/bin/greet$' || fail "cpack's .tar.gz holds no greet" ;;
emulator) arch=arm64 ;;
packager-flags)
  grep -q 'CMAKE_EXE_LINKER_FLAGS:STRING=.*-z,relro' "$out/CMakeCache.txt" || fail "the native build lacks LDFLAGS"
  for cache in "$out/windows/CMakeCache.txt" "$out/windows/windows/kit/CMakeCache.txt"; do
    ! grep -q 'CMAKE_EXE_LINKER_FLAGS:STRING=.*-z,relro' "$cache" || fail "LDFLAGS reached $cache"
  done ;;
esac
case $row in
sanitizer | packager-flags) ;;
*)
  sh "$tests/hardening/check-elf.sh" "$greet" "$arch" default "$commands" || failed=1
  [ "$row" = emulator ] || sh "$tests/hardening/checksec.sh" "$greet" >/dev/null || fail "checksec" ;;
esac
[ "$failed" = 0 ] && echo "downstream.$row: built and checked"
exit "$failed"
