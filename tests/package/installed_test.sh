#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The MIDI authors
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The Debian package installed into a scratch root (dpkg -x) and used by a new
# user (a fresh HOME, no data source): --version, midicatalogue init, import
# and list, and the window under Xvfb showing its list with no box (a
# screenshot goes to $MIDI_PACKAGE_SCREENSHOT when set), then recording a
# sung tune through a private PulseAudio server. Then the package's metadata
# checks. Usage: installed_test.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

root=$work/root
dpkg -x "$deb" "$root"
bin=$root/usr/bin
export HOME=$work/home
mkdir -p "$HOME"
export ODBCINI=$HOME/.odbc.ini XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
unset ODBCSYSINI

for program in midi midisearch midicatalogue; do
  [[ -x $bin/$program ]] || fail "$program not installed"
  version=$("$bin/$program" --version) || fail "$program --version"
  [[ $version =~ ^$program\ [0-9]+\.[0-9]+ ]] || fail "$program --version: $version"
  [[ -s $root/usr/share/man/man1/$program.1.gz ]] || fail "no man page of $program"
  for f in bash-completion/completions/$program zsh/vendor-completions/_$program fish/vendor_completions.d/$program.fish; do
    [[ -s $root/usr/share/$f ]] || fail "no $f"
  done
done
# Every option of --help is in the man page.
man_text=$(zcat "$root/usr/share/man/man1/midisearch.1.gz" | sed 's/\\-/-/g')
for option in $("$bin/midisearch" --help | grep -oE '^ +(-h, )?--[a-z-]+' | grep -oE -- '--[a-z-]+'); do
  [[ $man_text == *"$option"* ]] || fail "man midisearch lacks $option"
done
[[ $man_text == *"Exit status"* ]] || fail "man midisearch lacks the exit status"

# A new user: init makes the data source and the catalogue.
"$bin/midicatalogue" init 2>"$work/err" || fail "init: $(cat "$work/err")"
grep -q "created data source midi" "$work/err" || fail "init said: $(cat "$work/err")"
[[ -s $XDG_DATA_HOME/midi/catalogue.db ]] || fail "no catalogue file"

# A Standard MIDI File with a track name and the notes C D E (escapes for
# printf: a shell variable cannot hold the zero bytes).
mkdir -p "$work/tunes"
track='\x00\xff\x03\x05Scale'
for note in 3c 3e 40; do track+="\\x00\\x90\\x$note\\x40\\x60\\x80\\x$note\\x00"; done
track+='\x00\xff\x2f\x00'
length=$(printf "$track" | wc -c)
printf "MThd\\x00\\x00\\x00\\x06\\x00\\x00\\x00\\x01\\x00\\x60MTrk\\x00\\x00\\x00\\x$(printf %02x "$length")$track" >"$work/tunes/scale.mid"
"$bin/midicatalogue" import "$work/tunes" 2>"$work/err" || fail "import: $(cat "$work/err")"
[[ $("$bin/midicatalogue" list) == $'1\tScale\t\t\t\t'"$work/tunes/scale.mid" ]] || fail "list: $("$bin/midicatalogue" list)"
[[ $("$bin/midisearch" --catalogue --melody "C D E") == *Scale* ]] || fail "midisearch --catalogue"
# A sung query: the audio libraries are opened only now, so the package
# must bring them.
if command -v sox >/dev/null; then
  sox -n -r 16000 -c 1 "$work/sung.wav" synth 0.4 sine 262 : synth 0.4 sine 294 : synth 0.4 sine 330
  [[ $("$bin/midisearch" --catalogue --hum "$work/sung.wav") == *Scale* ]] || fail "midisearch --catalogue --hum"
fi

# What the scripts below that drive the window under Xvfb share (sourced).
cat >"$work/windows.sh" <<'EOS'
# The names of the visible windows of process $1, one a line.
window_names() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do xdotool getwindowname "$w"; done
}
# Waits until process $1 shows a window, or with a glob $2 until the names
# of its windows (window_names) match it; at most $3 tries a fifth of a
# second apart (50: ten seconds). False when none came.
wait_for_window() {
  local pid=$1 pattern=${2:-} tries=${3:-50} names
  for _ in $(seq "$tries"); do
    sleep 0.2
    names=$(window_names "$pid")
    [[ -n $names && ( -z $pattern || $names == $pattern ) ]] && return 0
  done
  return 1
}
EOS

# The window on a real X server (whatever platform the caller set): its list, no box.
if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null && command -v xprop >/dev/null; then
  cat >"$work/window.sh" <<'EOS'
set -u
source "$(dirname "$0")/windows.sh"
"$1" &
pid=$!
wait_for_window "$pid"
sleep 1
for w in $(xdotool search --onlyvisible --pid "$pid"); do
  echo "$(xdotool getwindowname "$w") $(xprop -id "$w" _NET_WM_WINDOW_TYPE | grep -o 'TYPE_[A-Z]*' | head -n 1)"
done
[[ -n ${2:-} ]] && import -window root "$2"
kill "$pid"
EOS
  windows=$(QT_QPA_PLATFORM=xcb xvfb-run -a bash "$work/window.sh" "$bin/midi" "${MIDI_PACKAGE_SCREENSHOT:-}" 2>/dev/null)
  # The main window alone, no box (a dialog window).
  [[ $windows == "MIDI TYPE_NORMAL" ]] || fail "windows shown: $windows"
else
  echo "SKIPPED: the window (xvfb-run, xdotool or xprop missing)" >&2
fi

# Recording a sung tune: a private PulseAudio server (the protocol PipeWire
# speaks too) whose microphone hears a null sink; a scale played into it while
# Sing or Hum records. Search is enabled only when notes were heard; it then
# ends in the results or in the "No Matching Tunes" box, and Sing or Hum is
# gone.
if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null && command -v pulseaudio >/dev/null &&
  command -v pactl >/dev/null && command -v paplay >/dev/null && command -v sox >/dev/null; then
  cat >"$work/record.sh" <<'EOS'
set -u
source "$(dirname "$0")/windows.sh"
export XDG_RUNTIME_DIR=$HOME/run
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes -L "module-null-sink sink_name=room" \
  -L "module-virtual-source source_name=mic master=room.monitor" -L module-native-protocol-unix >/dev/null 2>&1 &
pa=$!
export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-source mic
sox -n -r 16000 -c 1 "$HOME/scale.wav" synth 0.4 sine 262 : synth 0.4 sine 294 : synth 0.4 sine 330 : \
  synth 0.4 sine 349 : synth 0.4 sine 392 : synth 0.4 sine 440
"$1" &
pid=$!
wait_for_window "$pid"
sleep 1
xdotool windowfocus --sync "$(xdotool search --onlyvisible --pid "$pid" | head -n 1)"
xdotool key alt+s Return; sleep 2        # Search > MelodyDatabase
for _ in $(seq 17); do xdotool key Tab; done
xdotool key space; sleep 1.5             # Sing or Hum...
xdotool key alt+r; sleep 0.8             # Record
paplay -d room "$HOME/scale.wav"
sleep 0.5
xdotool key alt+p; sleep 2               # Stop
xdotool key alt+s                        # Search, then wait for its end
wait_for_window "$pid" '*Result*' 150
window_names "$pid"
kill "$pid" "$pa"
EOS
  windows=$(QT_QPA_PLATFORM=xcb xvfb-run -a bash "$work/record.sh" "$bin/midi" 2>/dev/null | sort | tr '\n' ' ')
  [[ $windows == *Result* && $windows != *"Sing or Hum"* ]] || fail "recording a sung tune: windows shown: $windows"
else
  echo "SKIPPED: recording (xvfb-run, xdotool, pulseaudio, pactl, paplay or sox missing)" >&2
fi

# The metadata as distributions check it.
appstreamcli validate --no-net "$root/usr/share/metainfo/"*.metainfo.xml >/dev/null || fail "appstreamcli validate"
desktop-file-validate "$root/usr/share/applications/midi.desktop" || fail "desktop-file-validate"
[[ -s $root/usr/share/doc/midi/copyright && -s $root/usr/share/doc/midi/changelog.gz ]] || fail "no copyright or changelog"
depends=$(dpkg-deb -f "$deb" Depends)
for need in libsqliteodbc odbcinst libqt6svg6 "timgm6mb-soundfont | fluid-soundfont-gm" libqt6widgets6 \
  libqt6multimedia6 librtmidi6; do
  [[ $depends == *"$need"* ]] || fail "Depends lacks $need: $depends"
done
# Recording: Qt Multimedia's backend plugins come with the library the
# package depends on, and the sound server it records through is recommended.
recommends=$(dpkg-deb -f "$deb" Recommends)
[[ $recommends == *"pipewire-pulse | pulseaudio"* ]] || fail "Recommends lacks the sound server: $recommends"
if dpkg-query -W libqt6multimedia6 >/dev/null 2>&1; then
  dpkg -L libqt6multimedia6 | grep -q '/plugins/multimedia/lib.*mediaplugin\.so$' ||
    fail "libqt6multimedia6 carries no backend plugin"
fi

if [[ $failures -gt 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "the installed package works"
