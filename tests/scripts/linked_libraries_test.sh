#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 The MIDI authors
# SPDX-License-Identifier: GPL-3.0-or-later
# The programs start without the audio libraries: libsndfile and aubio (and
# the codecs aubio brings) are opened only when a recording is read.
#   linked_libraries_test.sh OBJDUMP PROGRAM...
set -euo pipefail
objdump=$1
shift
status=0
for program in "$@"; do
  needed=$("$objdump" -p "$program" | awk '$1 == "NEEDED" { print $2 }')
  if grep -E '^lib(aubio|sndfile|avcodec|avformat)\.' <<<"$needed"; then
    echo "FAIL: $program links the libraries above" >&2
    status=1
  fi
done
exit $status
