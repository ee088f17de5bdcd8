#!/bin/sh
# SPDX-FileCopyrightText: 2026 the greet developers
# SPDX-License-Identifier: MIT
# Shows check-notices.sh wrong notices: for each row of the table, a
# .tar.gz whose notices (a copy of NOTICES, those of the program whose link
# took LINKED) lack one thing the check requires, which it must reject for
# that reason alone. A row that names the archive's glibc checks the notices
# against it, as a static artefact's are.
# usage: wrong-notices.sh NOTICES LINKED SCRATCH
set -u
notices=$1 linked=$2 scratch=$3
here=$(dirname "$0")
mkdir -p "$scratch"
# The Debian package of the first file linked in, and a line of its
# copyright that the notices carry once.
owner=$(dpkg-query -S "$(realpath "$(head -n 1 "$linked")")" | sed 's/[:,].*//')
cut_line=$(awk 'length > 30' "/usr/share/doc/$owner/copyright" | sort | uniq -u |
  while IFS= read -r line; do [ "$(grep -cxF -- "$line" "$notices")" = 1 ] && { echo "$line"; break; }; done)
[ -n "$cut_line" ] || { echo "FAIL: the copyright of $owner has no line the notices carry once"; exit 1; }
# A source's Debian revision, after its upstream version.
revision='\(the Debian source package [^ ]* (= [^)-]*\)-[^)]*'
# A source named, its name's first letter and the rest, and its version but
# the last letter, and that letter.
source='\(the Debian source package \)\(.\)\([^ ]* (= \)\([^)]*\)\(.\))'
# A version that stands inside the first source's version but not at its
# start: as long as the first version stated, one character on, so that a
# check of where it ends alone takes it.
stated=$(sed -n '0,/^  Version: / s/^  Version: .* \([^ ]*\)$/\1/p' "$notices")
inside=$(sed -n 's/^  Source: .*the Debian source package [^ ]* (= \([^)]*\)).*/\1/p' "$notices" | head -n 1 |
  cut -c "2-$((${#stated} + 1))")

# The glibc that the notices name (a later one the archive could give is
# $held+1), the architecture it is for, and another.
held=$(sed -n '/^The GNU C Library/,/^$/ s/.*the Debian source package glibc (= \([^)]*\)).*/\1/p' "$notices")
[ -n "$held" ] || { echo "FAIL: $notices name no Debian glibc"; exit 1; }
arch=$(dpkg --print-architecture) other=i386
[ "$arch" != i386 ] || other=amd64

# mistake | how the notices are made from NOTICES | what check-notices.sh says (a pattern)
#   [| the architecture of a static artefact, and the glibc its archive gives]
table="no_notices | : | * carries no notices
a_linked_file_not_named | sed '0,/Linked in:/ s/, [^,]*\$//' | the notices name other files than the link took *
a_file_named_not_linked | sed '0,/Linked in:/ s/\$/, libnotlinked.a/' | the notices name other files than the link took *
copyright_cut | grep -vxF -- '$cut_line' | the notices do not carry the copyright of $owner whole; missing, for one:
another_debian_revision | sed '0,/$revision/ s//\\1-0.1/' | the notices state no source that * was built from *
a_source_the_end_of_its_name | sed '0,/$source/ s//\\1\\3\\4\\5)/' | the notices state no source that * was built from *
a_source_the_start_of_its_version | sed '0,/$source/ s//\\1\\2\\3\\4)/' | the notices state no source that * was built from *
no_source | sed '0,/^  Source: .*the Debian source package / { /^  Source: /d }' | the notices state no source that * was built from *
no_linked_in | sed '0,/^  Linked in: / { /^  Linked in: /d }' | the notices name other files than the link took *
version_not_the_sources | sed '0,/^  Version: / s/^  Version: .*/&.9/' | the notices state versions that are not their sources': *
version_the_start_of_the_sources | sed '0,/^  Version: / s/^\\(  Version: .*\\).\$/\\1/' | the notices state versions that are not their sources': Version *, but the source is *
version_inside_the_sources | sed '0,/^  Version: / { /^  Version: / s/ [^ ]*\$/ $inside/ }' | the notices state versions that are not their sources': Version *, but the source is *
no_version | sed '0,/^  Version: / { /^  Version: /d }' | the notices state versions that are not their sources': no Version, but the source is *
licence_texts_left_out | sed '/^ *GNU \\(LESSER \\)\\?GENERAL PUBLIC LICENSE\$/d' | the notices carry no licence's text, which what is linked in asks for
c_library_older_than_the_archives | cat | the C library linked in, glibc $held, is older than the archive's for $arch, $held+1: build it again | $arch $held+1
c_library_of_another_architecture | cat | libc.a is not the archive's libc6-dev:$other, but libc6-dev:$arch's | $other $held"

failed=0
while IFS='|' read -r mistake how says archive; do
  mistake=$(echo $mistake) says=$(echo "$says" | sed 's/^ *//; s/ *$//') archive=$(echo $archive)
  tree=$scratch/$mistake
  rm -rf "$tree" && mkdir -p "$tree/greet/share/doc/greet"
  [ "$mistake" = no_notices ] || eval "$how" <"$notices" >"$tree/greet/share/doc/greet/THIRD-PARTY-NOTICES"
  [ "$mistake" = no_notices ] || [ -n "$archive" ] ||
    ! cmp -s "$notices" "$tree/greet/share/doc/greet/THIRD-PARTY-NOTICES" ||
    { echo "FAIL: $mistake: '$how' changed nothing"; failed=1; continue; }
  tar -czf "$tree.tar.gz" -C "$tree" greet
  set -- "$tree.tar.gz" "$linked"
  [ -z "$archive" ] || set -- "$@" $archive
  said=$(sh "$here/check-notices.sh" "$@" 2>&1) &&
    { echo "FAIL: $mistake: check-notices.sh accepts it:"; echo "$said"; failed=1; continue; }
  fails=$(echo "$said" | grep '^FAIL')
  case $fails in
  *"
"*) echo "FAIL: $mistake: check-notices.sh rejects it for more than one reason:"; echo "$said"; failed=1 ;;
  "FAIL: "$says) echo "$mistake: rejected" ;;
  *) echo "FAIL: $mistake: check-notices.sh does not say \"$says\" alone:"; echo "$said"; failed=1 ;;
  esac
done <<END
$table
END
exit "$failed"
