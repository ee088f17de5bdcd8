#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Makes a release as its maintainer does, with tools/release in a copy of
# the source tagged vVERSION there, signed by a throwaway OpenPGP key, and
# with a stale package planted in the copy's build folder: every file it
# wrote holds to `sha256sum -c SHA256SUMS`, SHA256SUMS.asc verifies, and
# SHA256SUMS names every file of the release, among them each artefact
# (the source tarball, the .tar.gz of each architecture, the zips and the
# .asc of each tarball), but not the stale one. Then a table of checkouts
# that no release may come from, each refused in one line that says why,
# with nothing written; tools/dist refuses the same untracked and modified
# files.
# usage: release.sh SOURCE_DIR WORK_DIR BUILD_DIR VERSION NATIVE_ARCH
set -u
src=$1 work=$2 build=$3 version=$4 native=$5
rm -rf "$work"
mkdir -p "$work"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
export GIT_AUTHOR_NAME=greet GIT_AUTHOR_EMAIL=greet@example.org GIT_COMMITTER_NAME=greet \
  GIT_COMMITTER_EMAIL=greet@example.org version
# A keyring whose path is short enough for gpg-agent's sockets.
export GNUPGHOME="$(mktemp -d /tmp/greet-gpg.XXXXXX)"
trap 'gpgconf --kill all; rm -rf "$GNUPGHOME"' EXIT
gpg --batch --passphrase '' --quick-gen-key 'greet release <release@example.org>' ed25519 sign 2d 2>>"$work/gpg.log"

tree=$work/source
sh "$src/tests/copy-source.sh" "$src" "$tree" "$build"
git -C "$tree" tag -a -m "greet $version" "v$version"
mkdir -p "$tree/build/release"
echo stale >"$tree/build/release/greet-$version-Linux.tar.gz"
out=$work/out
GREET_OPENPGP_KEY=release@example.org "$tree/tools/release" "$out" >"$work/release.log" 2>&1 ||
  { cat "$work/release.log"; fail "tools/release fails"; }
(cd "$out" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS fails"
gpg --batch --status-fd 1 --verify "$out/SHA256SUMS.asc" "$out/SHA256SUMS" 2>/dev/null | grep -q '^\[GNUPG:\] VALIDSIG ' ||
  fail "SHA256SUMS.asc does not verify"
named=$(cut -c 67- "$out/SHA256SUMS" | sort)
[ "$named" = "$(ls "$out" | grep -vx 'SHA256SUMS\(\.asc\)\{0,1\}' | sort)" ] ||
  fail "SHA256SUMS does not name exactly the files of the release: $(ls "$out" | tr '\n' ' ')"
artefacts="greet-$version.tar.gz greet-$version-win32.zip greet-$version-win32-tests.zip"
for arch in $(sh "$src/tools/architectures" name); do
  [ "$arch" = "$native" ] && linux=greet-$version-Linux.tar.gz || linux=greet-$version-Linux-$arch.tar.gz
  artefacts="$artefacts $linux"
done
for file in $artefacts; do
  case $file in *.tar.gz) set -- "$file" "$file.asc" ;; *) set -- "$file" ;; esac
  for file; do
    echo "$named" | grep -qxF "$file" || fail "SHA256SUMS does not name $file"
  done
done
! grep -q stale "$out/greet-$version-Linux.tar.gz" || fail "the release took the package a build before it left"

# name | environment | option | what is done to the checkout first | why it is refused | tools/dist too
while IFS='|' read -r name environment option change reason dist; do
  clone=$work/$name out=$work/$name.out
  git clone -q "$tree" "$clone"
  (cd "$clone" && export out && sh -ec "$change") >"$work/$name.change.log" 2>&1 ||
    { cat "$work/$name.change.log"; fail "$name: $change fails"; continue; }
  before=$(ls -A "$out" 2>/dev/null)
  # shellcheck disable=SC2086
  env $environment "$clone/tools/release" $option "$out" >"$work/$name.log" 2>&1 && fail "$name: tools/release made a release"
  { [ "$(wc -l <"$work/$name.log")" = 1 ] && grep -q "$reason" "$work/$name.log"; } ||
    fail "$name: tools/release does not refuse in one line saying \"$reason\": $(cat "$work/$name.log")"
  [ "$(ls -A "$out" 2>/dev/null)" = "$before" ] || fail "$name: tools/release wrote $(ls -A "$out")"
  [ -n "$dist" ] || continue
  mkdir "$work/$name.dist"
  "$clone/tools/dist" "$work/$name.dist" >"$work/$name.dist.log" 2>&1 && fail "$name: tools/dist made a tarball"
  { [ "$(wc -l <"$work/$name.dist.log")" = 1 ] && grep -q "$reason" "$work/$name.dist.log"; } ||
    fail "$name: tools/dist does not refuse in one line saying \"$reason\": $(cat "$work/$name.dist.log")"
  [ -z "$(ls -A "$work/$name.dist")" ] || fail "$name: tools/dist wrote $(ls -A "$work/$name.dist")"
done <<'END'
untracked|||:>notes-to-self.txt|untracked or modified files.*: notes-to-self.txt|yes
modified|||echo "// more" >>src/main.cpp|untracked or modified files.*: src/main.cpp|yes
modified_debian|||echo "# more" >>debian/rules|untracked or modified files: debian/rules|
no_tag|||git tag -d "v$version"|there is no annotated tag v|
lightweight_tag|||git tag -d "v$version" && git tag "v$version"|there is no annotated tag v|
commit_after_tag|||git commit -q --allow-empty -m more|HEAD is not the tag v|
news_heading|||sed -i "1s/.*/greet $version/" NEWS && git commit -qam heading|NEWS: its latest entry is not headed "greet VERSION (YYYY-MM-DD)": greet|yes
news_tomorrow|||sed -i "1s/([0-9-]*)/($(date -u -d tomorrow +%F))/" NEWS && git commit -qam later && git tag -f -a -m later "v$version"|after today|
debian_version|||sed -i "1s/($version-/(9.9.9-/" debian/changelog && git commit -qam 9.9.9 && git tag -f -a -m 9.9.9 "v$version"|debian/changelog's upstream version is 9.9.9, not NEWS's|
spec_version|||sed -i "s/^Version:\( *\).*/Version:\19.9.9/" packaging/greet.spec && git commit -qam 9.9.9 && git tag -f -a -m 9.9.9 "v$version"|packaging/greet.spec's Version is 9.9.9, not NEWS's|
no_timestamp|GREET_SIGNING_CERT=chain.pem GREET_SIGNING_KEY=key.pem||:|without a time-stamp server.*stops trusting the signature once the certificate expires|
no_timestamp_said|GREET_SIGNING_CERT=chain.pem GREET_SIGNING_KEY=key.pem|--without-timestamp|mkdir "$out" && :>"$out/old"|holds files already|
END
[ "$failed" = 0 ] && echo "the release made, its SHA256SUMS holding and signed over every artefact; each checkout refused"
exit "$failed"
