#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The MIDI authors
# SPDX-License-Identifier: GPL-3.0-or-later
# midisearch --catalogue and over folders against the walk and cat(1), page
# cache warm:
#   bench/search/catalogue_bench.sh DIR [MIDISEARCH...]
# Imports every .mid file under DIR (make a corpus with
# build/bench/engine/make_corpus DIR 10000) into a catalogue of its own, then
# times, for each midisearch binary given (default build/cli/midisearch; give
# an older build beside it to compare): --catalogue with --no-cache, the first
# search over DIR with the cache empty (which fills it), and with
# the cache warm the exact search, every key, and two wrong notes in every
# key; the same over DIR; and the peak resident memory of the warm exact
# catalogue search and of --no-cache, and of `midicatalogue list` beside it
# (the midicatalogue next to each midisearch). With the cache warm it times
# too a contour (--contour) and, when HUM names a recording (make one with
# build/bench/listen/sing), a sung query (--hum), over the catalogue and over
# DIR. The yardsticks, timed in the same run:
# find DIR -name '*.mid' -printf '%s %T@ %i\n' (the walk and a stat of every
# file), stat(1) of every catalogued file, and cat of the files. Times are
# the best of three. Never touches the user's catalogue or cache: HOME and the
# XDG folders are temporary. MIDICATALOGUE may name the importing binary
# (default build/cli/midicatalogue).
set -euo pipefail
dir=${1:?usage: bench/search/catalogue_bench.sh DIR [MIDISEARCH...]}
shift
cd "$(dirname "$0")/../.."
bins=("$@")
[[ ${#bins[@]} -gt 0 ]] || bins=(build/cli/midisearch)
catalogue=$(realpath "${MIDICATALOGUE:-build/cli/midicatalogue}")
for i in "${!bins[@]}"; do bins[i]=$(realpath "${bins[i]}"); done
dir=$(cd "$dir" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home ODBCINI=$work/home/.odbc.ini XDG_CONFIG_HOME=$work/home/.config
export XDG_DATA_HOME=$work/home/.local/share XDG_CACHE_HOME=$work/cache
mkdir -p "$HOME"
"$catalogue" import "$dir" 2>/dev/null || true
"$catalogue" list | cut -f6 | tr '\n' '\0' >"$work/list"
files=$(tr -cd '\0' <"$work/list" | wc -c)
echo "catalogue: $files tunes under $dir; load $(cut -d' ' -f1-3 /proc/loadavg)"
xargs -0 cat <"$work/list" >/dev/null # warm the page cache

. bench/timing.sh
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
t_find=$(best find "$dir" -name '*.mid' -printf '%s %T@ %i\n')
t_stat=$(best sh -c "xargs -0 stat -c '%s %Y %i' <'$work/list' >/dev/null")
t_cat=$(best sh -c "xargs -0 cat <'$work/list' >/dev/null")
printf '%-58s %8.3f s\n' "find -printf '%s %T@ %i'" "$t_find" "stat of every catalogued file" "$t_stat" \
  "cat" "$t_cat"
row() { printf '  %-56s %8.3f s  %6s x find  %6s x stat  %6s x cat\n' "$1" "$2" "$(ratio "$2" "$t_find")" \
  "$(ratio "$2" "$t_stat")" "$(ratio "$2" "$t_cat")"; }
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

melody="C D E F G A"
contour="*UUDUDDRU"
[[ -z ${HUM:-} ]] || HUM=$(realpath "$HUM")
for bin in "${bins[@]}"; do
  echo "$bin:"
  export XDG_CACHE_HOME=$work/cache-$(basename "$(dirname "$(dirname "$bin")")")-$RANDOM
  row "--catalogue --no-cache" "$(best "$bin" --catalogue --no-cache --melody "$melody")"
  row "DIR, cache empty (the first search, which fills it)" \
    "$(PREPARE="rm -rf '$XDG_CACHE_HOME'" best "$bin" --melody "$melody" "$dir")"
  "$bin" --catalogue --melody "$melody" >/dev/null 2>&1 || true # fills the cache
  row "--catalogue, cache warm" "$(best "$bin" --catalogue --melody "$melody")"
  row "--catalogue --every-key, cache warm" "$(best "$bin" --catalogue --every-key --melody "$melody")"
  row "--catalogue --every-key --wrong-notes 2, cache warm" \
    "$(best "$bin" --catalogue --every-key --wrong-notes 2 --melody "$melody")"
  row "DIR --no-cache" "$(best "$bin" --no-cache --melody "$melody" "$dir")"
  "$bin" --melody "$melody" "$dir" >/dev/null 2>&1 || true
  row "DIR, cache warm" "$(best "$bin" --melody "$melody" "$dir")"
  row "DIR --every-key --wrong-notes 2, cache warm" \
    "$(best "$bin" --every-key --wrong-notes 2 --melody "$melody" "$dir")"
  row "--catalogue --contour $contour, cache warm" "$(best "$bin" --catalogue --contour "$contour")"
  row "DIR --contour $contour, cache warm" "$(best "$bin" --contour "$contour" "$dir")"
  if [[ -n ${HUM:-} ]]; then
    row "--catalogue --hum, cache warm" "$(best "$bin" --catalogue --hum "$HUM")"
    row "DIR --hum, cache warm" "$(best "$bin" --hum "$HUM" "$dir")"
  fi
  printf '  %-56s %8s KiB\n' "peak resident: --catalogue, cache warm" "$(peak "$bin" --catalogue --melody "$melody")" \
    "peak resident: --catalogue --no-cache" "$(peak "$bin" --catalogue --no-cache --melody "$melody")" \
    "peak resident: DIR, cache warm" "$(peak "$bin" --melody "$melody" "$dir")"
  if [[ -x $(dirname "$bin")/midicatalogue ]]; then
    printf '  %-56s %8s KiB\n' "peak resident: midicatalogue list" "$(peak "$(dirname "$bin")/midicatalogue" list)" \
      "peak resident: midicatalogue list --sort title" "$(peak "$(dirname "$bin")/midicatalogue" list --sort title)"
  fi
  hits=$("$bin" --catalogue --melody "$melody" 2>/dev/null | wc -l)
  echo "  hits: $hits"
done
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
