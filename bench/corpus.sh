#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The MIDI authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Times midisearch over every .mid file under DIR against cat reading the same
# files, with the page cache warm, and prints the ratio and peak memory; then
# near matches against the exact search of the same seven-note melody.
#   bench/corpus.sh DIR [MELODY]
# MIDISEARCH may name the binary (default: build/cli/midisearch); NEAR_MELODY
# the melody of the near matches (default "C D E F G A B", seven notes so that
# three wrong notes are allowed).
set -euo pipefail
dir=${1:?usage: bench/corpus.sh DIR [MELODY]}
melody=${2:-C D E F G}
cd "$(dirname "$0")/.."
bin=${MIDISEARCH:-build/cli/midisearch}
[[ -x $bin ]] || { echo "bench/corpus.sh: $bin not built" >&2; exit 1; }

list=$(mktemp)
trap 'rm -f "$list"' EXIT
find "$dir" -type f -iname '*.mid' -print0 >"$list"
files=$(tr -cd '\0' <"$list" | wc -c)
bytes=$(xargs -0 cat <"$list" | wc -c)
echo "corpus: $files files, $((bytes / 1024 / 1024)) MiB under $dir"

# Warm the page cache.
xargs -0 cat <"$list" >/dev/null

. bench/timing.sh # best: the best of three wall times of a command

t_cat=$(best sh -c "xargs -0 cat <'$list' >/dev/null")
t_plain=$(best "$bin" --melody "$melody" "$dir")
t_all=$(best "$bin" --every-key --ignore-harmony --melody "$melody" "$dir")
printf 'cat:                          %.3f s\n' "$t_cat"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf 'midisearch:                   %.3f s  (%sx cat, %s MB/s)\n' "$t_plain" \
  "$(ratio "$t_plain" "$t_cat")" "$(awk -v n="$bytes" -v t="$t_plain" 'BEGIN { printf "%.0f", n / t / 1e6 }')"
printf 'midisearch --every-key --ignore-harmony: %.3f s  (%sx cat)\n' "$t_all" "$(ratio "$t_all" "$t_cat")"

near=${NEAR_MELODY:-C D E F G A B}
t_exact=$(best "$bin" --melody "$near" "$dir")
t_exact_keys=$(best "$bin" --every-key --melody "$near" "$dir")
t_near1=$(best "$bin" --wrong-notes 1 --melody "$near" "$dir")
t_near3_keys=$(best "$bin" --wrong-notes 3 --every-key --melody "$near" "$dir")
echo "near matches of \"$near\":"
printf '  exact:                                %.3f s\n' "$t_exact"
printf '  exact, every key:                     %.3f s  (%sx exact)\n' "$t_exact_keys" "$(ratio "$t_exact_keys" "$t_exact")"
printf '  --wrong-notes 1:                      %.3f s  (%sx exact)\n' "$t_near1" "$(ratio "$t_near1" "$t_exact")"
printf '  --wrong-notes 3 --every-key:          %.3f s  (%sx exact, %sx exact every key)\n' "$t_near3_keys" \
  "$(ratio "$t_near3_keys" "$t_exact")" "$(ratio "$t_near3_keys" "$t_exact_keys")"

if [[ -x /usr/bin/time ]]; then
  peak=$(/usr/bin/time -v "$bin" --every-key --ignore-harmony --melody "$melody" "$dir" 2>&1 >/dev/null |
    sed -n 's/.*Maximum resident set size (kbytes): //p')
  echo "peak memory of midisearch: ${peak} KiB"
else
  echo "peak memory: /usr/bin/time not installed (package time)"
fi
