#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The MIDI authors
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Near matches over cached codes against the exact search and find(1), page
# cache and search cache warm:
#   bench/cache/near_bench.sh DIR [MELODY...]
# Over the .mid files under DIR (build/bench/engine/make_corpus DIR 10000
# writes a corpus): find looking at every file's size, time and inode, then
# for each melody (default "C D E F G A" and "C D E F G A B C D E") midisearch
# exact, and with 1 to 3 wrong notes (as many as the melody allows), in the
# entered key and in every key, with all notes and with --ignore-harmony.
# Each row gives the best of three wall times and its ratio to find.
# MIDISEARCH may name the binary (default build/cli/midisearch); REFERENCE may
# name a second one whose hits every row's are compared with.
# Never touches the user's cache: XDG_CACHE_HOME is a temporary folder.
set -euo pipefail
dir=${1:?usage: bench/cache/near_bench.sh DIR [MELODY...]}
shift
(($# > 0)) || set -- "C D E F G A" "C D E F G A B C D E"
cd "$(dirname "$0")/../.."
bin=${MIDISEARCH:-build/cli/midisearch}
[[ -x $bin ]] || { echo "near_bench.sh: $bin not built" >&2; exit 1; }
dir=$(cd "$dir" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME=$work/cache

. bench/timing.sh
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

find "$dir" -type f -iname '*.mid' -print0 | xargs -0 cat >/dev/null # warm the page cache
"$bin" --melody "C D E" "$dir" >/dev/null 2>&1 || true               # fill the search cache
t_find=$(best find "$dir" -name '*.mid' -printf '%s %T@ %i\n')
printf '%-58s %7.3f s\n' "find -printf '%s %T@ %i'" "$t_find"

for melody in "$@"; do
  notes=$(wc -w <<<"$melody")
  echo "--melody \"$melody\" ($notes notes):"
  for k in 0 1 2 3; do
    (( k == 0 || 2 * k < notes )) || continue
    for opts in "" "--every-key" "--every-key --ignore-harmony"; do
      near=$([[ $k == 0 ]] && echo "" || echo "--wrong-notes $k")
      # shellcheck disable=SC2086
      args=($opts $near --melody "$melody" "$dir")
      t=$(best "$bin" "${args[@]}")
      hits=$("$bin" "${args[@]}" 2>/dev/null | wc -l || true)
      same=""
      if [[ -n ${REFERENCE:-} ]]; then
        "$bin" "${args[@]}" >"$work/a" 2>/dev/null || true
        "$REFERENCE" "${args[@]}" >"$work/b" 2>/dev/null || true
        cmp -s "$work/a" "$work/b" && same="  same hits" || same="  HITS DIFFER"
      fi
      printf '  %-56s %7.3f s  %6s x find  %6d hits%s\n' "${opts:-(entered key)} ${near:-exact}" "$t" \
        "$(ratio "$t" "$t_find")" "$hits" "$same"
    done
  done
done
