#!/bin/bash
# SPDX-FileCopyrightText: 2026 The MIDI authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Every text the windows mark for translation has its translation: the
# translation files are read against the sources (as the lupdate target
# does, into a copy) and none may be left unfinished.
# usage: translations_test.sh SOURCE_DIR LUPDATE
set -eu
src=$1
lupdate=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for ts in "$src"/app/translations/*.ts; do
  copy=$scratch/$(basename "$ts")
  cp "$ts" "$copy"
  "$lupdate" -silent "$src"/app/*.cpp "$src"/searchui/*.cpp -ts "$copy"
  missing=$(grep -B2 'type="unfinished"' "$copy" | sed -n 's:.*<source>\(.*\)</source>.*:\1:p' || true)
  if [ -n "$missing" ]; then
    echo "$(basename "$ts"): no translation of:" >&2
    printf '  %s\n' "$missing" >&2
    status=1
  fi
done
exit $status
