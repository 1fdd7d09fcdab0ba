# SPDX-FileCopyrightText: 2026 The MIDI authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Timing helpers for the benchmark scripts; source it.

# The best of three wall times of a command (of RUNS when set), in seconds;
# PREPARE, when set, runs before each (untimed).
best() {
  local b="" t s e
  for _ in $(seq "${RUNS:-3}"); do
    [[ -n ${PREPARE:-} ]] && eval "$PREPARE"
    s=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    e=$(date +%s.%N)
    t=$(awk -v s="$s" -v e="$e" 'BEGIN { printf "%.6f", e - s }')
    if [[ -z $b ]] || awk -v t="$t" -v b="$b" 'BEGIN { exit !(t < b) }'; then b=$t; fi
  done
  echo "$b"
}
