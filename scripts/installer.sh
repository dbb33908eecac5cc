#!/bin/sh
# The head of a Tindrell package; scripts/release appends the archive of the two programs.
# Usage: <package> <folder of the programs>
# The program that starts this keeps our standard input open until it has ended.
set -u
folder=${1:?usage: $0 <folder of the programs>}

unpack() {
  archive_line=$(($(grep -anm1 '^# archive$' "$0" | cut -d: -f1) + 1))
  tail -n "+$archive_line" "$0" | tar -xz --no-same-owner -C "$staging" &&
    sync "$staging/tindrell_nmh" "$staging/tindrell_desktop"
}

# Each rename is atomic, so at any moment each program is either the old or the new one, whole.
replace() {
  mv -fT "$staging/tindrell_nmh" "$folder/tindrell_nmh" &&
    mv -fT "$staging/tindrell_desktop" "$folder/tindrell_desktop"
}

[ -t 0 ] || cat >/dev/null
if ! { staging=$(mktemp -d "$folder/.tindrell-update.XXXXXX") && unpack && replace; }; then
  echo "tindrell: the update could not be installed in $folder" >&2
fi
rm -rf "$staging"

# Whichever version is there now: the user must not be left without their passwords.
exec "$folder/tindrell_desktop" </dev/null 3<&-
# archive
