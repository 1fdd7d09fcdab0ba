#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The MIDI authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and runs the folder walk benchmark: the walk over a generated tree of
# 100,000 files in 10,000 folders against find(1), as a ratio.
#   bench/searchui/walk.sh [BUILD-DIR] [TREE-DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target bench_searchui_walk >&2
exec "$build/bench/searchui/bench_searchui_walk" ${2:+"$2"}
