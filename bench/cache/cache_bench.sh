#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The MIDI authors
# SPDX-License-Identifier: GPL-3.0-or-later
# The cache of file codes against find(1) and cat(1), page cache warm:
#   bench/cache/cache_bench.sh DIR [NCACHED]
# Over the .mid files under DIR (make a corpus of real-sized files with
# build/bench/engine/make_corpus DIR 10000): the time of find looking at every
# file's size, time and inode, of cat reading them, of midisearch with
# --no-cache, its first search with an empty cache and its second search
# (every key, without harmony notes, and with neither), and the cache's size
# on disk against its codes written as text (one byte a note). Then NCACHED
# (default 100000) files entered in a cache by fill_cache, and a search over
# them that hits nothing. The directory and catalogue runs of the windows are
# timed by build/bench/search/bench_search.
# Never touches the user's cache: XDG_CACHE_HOME is a temporary folder.
#
# Measured on the development machine (2 shared cores, a virtual machine where
# system calls and first touches of memory are dear, so cat is slow against
# find), make_corpus 10000 (487 MiB, 445 folders), two runs of this script
# (ranges):
#   find 0.066-0.076 s, cat 2.64-2.77 s
#   every key, ignore harmony: --no-cache 0.63-0.73 s, first search 0.78-0.81 s
#                              (1.10-1.24x), second search 0.082-0.092 s
#                              (1.07-1.39x find)
#   no options:                --no-cache 0.54-0.55 s, first search 0.76-0.77 s
#                              (1.38-1.40x), second search 0.085-0.091 s
#                              (1.11-1.38x find)
#   cache 50 MB on disk for 64 MB of codes as text (0.77-0.79x)
#   100,000 cached files in 2,500 folders (450 million notes): find 0.44-0.45 s,
#   no-hit search 0.53-0.60 s, every key, ignore harmony 0.53-0.69 s; cache
#   312 MB for 450 MB of codes as text (0.69x).
# A second search over folders is the walk and a look at each file's stamp on
# one core, beside the matching of the cached codes (read one after another,
# unpacked into pitch classes, sixteen places tried at a time) on the other.
# bench_search: the windows' second runs 0.16x (directory) and 0.2x
# (catalogue) cat.
# MIDISEARCH and FILL_CACHE may name the binaries (default build/cli/midisearch,
# build/bench/cache/fill_cache).
set -euo pipefail
dir=${1:?usage: bench/cache/cache_bench.sh DIR [NCACHED]}
ncached=${2:-100000}
cd "$(dirname "$0")/../.."
bin=${MIDISEARCH:-build/cli/midisearch}
fill=${FILL_CACHE:-build/bench/cache/fill_cache}
[[ -x $bin ]] || { echo "cache_bench.sh: $bin not built" >&2; exit 1; }
dir=$(cd "$dir" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME=$work/cache
cache=$XDG_CACHE_HOME/midi

find "$dir" -type f -iname '*.mid' -print0 >"$work/list"
files=$(tr -cd '\0' <"$work/list" | wc -c)
folders=$(find "$dir" -type d | wc -l)
bytes=$(xargs -0 cat <"$work/list" | wc -c)
echo "corpus: $files files in $folders folders, $((bytes / 1024 / 1024)) MiB under $dir"
xargs -0 cat <"$work/list" >/dev/null # warm the page cache

. bench/timing.sh
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
row() { printf '%-52s %8.3f s  %6s x find  %6s x cat\n' "$1" "$2" "$(ratio "$2" "$t_find")" "$(ratio "$2" "$t_cat")"; }

t_find=$(best find "$dir" -name '*.mid' -printf '%s %T@ %i\n')
t_cat=$(best sh -c "xargs -0 cat <'$work/list' >/dev/null")
row "find -printf '%s %T@ %i'" "$t_find"
row "cat" "$t_cat"

for opts in "--every-key --ignore-harmony" ""; do
  # shellcheck disable=SC2086
  set -- $opts --melody "C D E F G A"
  echo "midisearch ${opts:-(no options)} --melody \"C D E F G A\":"
  t_none=$(best "$bin" --no-cache "$@" "$dir")
  t_first=$(PREPARE='rm -rf "$cache"' best "$bin" "$@" "$dir")
  t_second=$(best "$bin" "$@" "$dir")
  row "  --no-cache" "$t_none"
  row "  first search, empty cache ($(ratio "$t_first" "$t_none")x --no-cache)" "$t_first"
  row "  second search" "$t_second"
  "$bin" --no-cache "$@" "$dir" >"$work/a" || true
  "$bin" "$@" "$dir" >"$work/b" || true
  cmp -s "$work/a" "$work/b" || echo "  HITS DIFFER with and without the cache"
done

# The cache's size against the codes it holds written as text.
db_bytes=$(cat "$cache"/codes.sqlite* | wc -c)
code_bytes=$(xargs -0 "$bin" --no-cache --code <"$work/list" | awk -F'\t' '{ n += length($1) } END { print n + 0 }')
printf 'cache on disk: %s bytes for %s files; their full codes as text: %s bytes (%sx)\n' \
  "$db_bytes" "$files" "$code_bytes" "$(ratio "$db_bytes" "$code_bytes")"

if [[ $ncached -gt 0 && -x $fill ]]; then
  export XDG_CACHE_HOME=$work/cache-many
  notes=$("$fill" "$work/many" "$ncached")
  db_bytes=$(cat "$XDG_CACHE_HOME"/midi/codes.sqlite* | wc -c)
  t_many_find=$(best find "$work/many" -name '*.mid' -printf '%s %T@ %i\n')
  melody="C F# C F# C F# C F# C F# C F#" # steps the filled codes never take
  t_many=$(best "$bin" --melody "$melody" "$work/many")
  t_many_keys=$(best "$bin" --every-key --ignore-harmony --melody "$melody" "$work/many")
  echo "$ncached cached files ($notes notes):"
  printf '  find:                                    %8.3f s\n' "$t_many_find"
  printf '  midisearch, no hit:                      %8.3f s\n' "$t_many"
  printf '  midisearch --every-key --ignore-harmony: %8.3f s\n' "$t_many_keys"
  printf '  cache on disk: %s bytes; full codes as text: %s bytes (%sx)\n' "$db_bytes" "$notes" \
    "$(ratio "$db_bytes" "$notes")"
fi
