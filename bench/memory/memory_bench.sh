#!/bin/bash
# SPDX-FileCopyrightText: 2026 The MIDI authors
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Peak resident memory of the tools reading one large MIDI file:
#   bench/memory/memory_bench.sh [BUILD] [MEGABYTES] [TRACKS]
# writes a MEGABYTES (default 200) file of millions of notes, then reports the
# peak RSS (GNU time's maximum resident set size) of midisearch, midisearch
# --ignore-harmony --where, midicatalogue import and check, beside cat of the
# same file, the code's own need (one byte a note) and the programs' own
# start (--version: their libraries). Then the same file four times over
# (hard links: one copy on disk), read by several threads at once, and a
# sparse 4 GB file. Every search must find the melody in every large file.
set -euo pipefail
build=${1:-build}
mb=${2:-200}
tracks=${3:-16}
build=$(cd "$build" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work ODBCINI=$work/odbc.ini XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
mkdir -p "$work/music"
notes=$("$build/bench/memory/make_big_midi" "$work/music/big.mid" "$mb" "$tracks")
sqlite3 -bail "$work/catalogue.sqlite" <"$(dirname "$0")/../../res/sql/sqlite.sql" >/dev/null
printf '[midi]\nDriver=SQLite3\nDatabase=%s\nTimeout=10000\n' "$work/catalogue.sqlite" >"$ODBCINI"

peak() { # label command...: prints the peak RSS in MiB, the seconds taken and the lines printed
  local label=$1; shift
  /usr/bin/time -f "%M %e" -o "$work/time" "$@" >"$work/out" 2>"$work/err" || { [[ -n ${SHOW_ERRORS:-} ]] && cat "$work/err" >&2; }
  read -r kb secs < <(tail -n 1 "$work/time")
  printf '%-50s %8.1f MiB %7.2f s %4d lines\n' "$label" "$(echo "$kb / 1024" | bc -l)" "$secs" "$(wc -l <"$work/out")"
}
printf 'file: %s MiB, %s tracks, %s notes; the code needs %.1f MiB (a byte a note)\n' \
  "$mb" "$tracks" "$notes" "$(echo "$notes / 1048576" | bc -l)"
peak "cat (yardstick)" cat "$work/music/big.mid"
peak "midisearch --version (its libraries)" "$build/cli/midisearch" --version
peak "midicatalogue --version (its libraries)" "$build/cli/midicatalogue" --version
# The runs over one folder: the searches, then the import and the check.
runs() { # folder label-suffix
  local dir=$1 of=$2
  peak "midisearch --no-cache$of" "$build/cli/midisearch" --no-cache --melody "C D E F G" "$dir"
  peak "midisearch (filling the cache)$of" "$build/cli/midisearch" --melody "C D E F G" "$dir"
  peak "midisearch (from the cache)$of" "$build/cli/midisearch" --melody "C D E F G" "$dir"
  peak "midisearch --no-cache --ignore-harmony --where$of" "$build/cli/midisearch" --no-cache --ignore-harmony \
    --where --melody "C D E" "$dir"
  peak "midicatalogue import$of" "$build/cli/midicatalogue" import "$dir"
  peak "midicatalogue check (every tune)" "$build/cli/midicatalogue" check
}
runs "$work/music" ""

mkdir -p "$work/four"
for i in 1 2 3 4; do ln "$work/music/big.mid" "$work/four/big$i.mid"; done
echo "four links to the file, read by several threads:"
runs "$work/four" ", 4 files"

mkdir -p "$work/sparse"
head -c 4096 "$work/music/big.mid" >"$work/sparse/sparse.mid"
truncate -s 4G "$work/sparse/sparse.mid"
echo "a sparse 4 GB file:"
peak "midisearch --no-cache" "$build/cli/midisearch" --no-cache --melody "C D E F G" "$work/sparse"
peak "midicatalogue import" "$build/cli/midicatalogue" import "$work/sparse"
peak "midicatalogue check" "$build/cli/midicatalogue" check
