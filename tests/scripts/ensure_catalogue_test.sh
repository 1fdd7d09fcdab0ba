#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The MIDI authors
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/ensure-catalogue in a private ODBC setup (ODBCSYSINI, ODBCINI) and a
# private data folder: which data sources and catalogue files it creates, and
# which it leaves as they are, and the one line it prints when the catalogue
# cannot be made. Usage: ensure_catalogue_test.sh SOURCE_DIR MIDICATALOGUE
set -euo pipefail
src=$1
ensure=$src/scripts/ensure-catalogue
export MIDICATALOGUE=$2
failures=0

fail() {
  echo "FAILED: $case_name: $*" >&2
  failures=$((failures + 1))
}

tables() {
  sqlite3 "$1" "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name)"
}

# A fresh setup: the machine's drivers, no system data source, an empty user
# odbc.ini, an empty data folder.
setup() {
  case_name=$1
  work=$(mktemp -d)
  mkdir -p "$work/sys" "$work/data"
  cp /etc/odbcinst.ini "$work/sys/odbcinst.ini"
  : >"$work/sys/odbc.ini"
  : >"$work/user.ini"
  export ODBCSYSINI=$work/sys ODBCINI=$work/user.ini XDG_DATA_HOME=$work/data HOME=$work
}

dsn() {  # writes [midi] on driver $1 with database $2
  printf '[midi]\nDriver=%s\nDatabase=%s\nTimeout=10000\n' "$1" "$2" >"$ODBCINI"
}

expected_tables="Album Genre Style TableIDs Tune"

setup "no data source: one is written on a new catalogue"
"$ensure" 2>"$work/err"
db=$work/data/midi/catalogue.db
grep -q '^Database='"$db"'$' "$ODBCINI" || fail "odbc.ini: $(cat "$ODBCINI")"
[[ $(tables "$db") == "$expected_tables" ]] || fail "tables: $(tables "$db")"
grep -q "created data source midi" "$work/err" || fail "no word of it: $(cat "$work/err")"
"$ensure" 2>"$work/err"
[[ ! -s "$work/err" ]] || fail "second run not quiet: $(cat "$work/err")"
rm -rf "$work"

setup "several programs starting at once: one data source, one catalogue"
for _ in 1 2 3 4 5 6; do "$ensure" 2>/dev/null & done
wait
[[ $(grep -c '^\[midi\]' "$ODBCINI") -eq 1 ]] || fail "odbc.ini: $(cat "$ODBCINI")"
[[ $(tables "$work/data/midi/catalogue.db") == "$expected_tables" ]] || fail "tables"
[[ -z $(find "$work/data" -name '.catalogue.db.*') ]] || fail "left a temporary file"
rm -rf "$work"

setup "empty catalogue file of an existing data source: the tables are created"
db=$work/catalogue.db
: >"$db"
dsn SQLite3 "$db"
cp "$ODBCINI" "$work/ini.before"
"$ensure" 2>"$work/err"
[[ $(tables "$db") == "$expected_tables" ]] || fail "tables: $(tables "$db")"
grep -q "created the tables" "$work/err" || fail "no word of it: $(cat "$work/err")"
cmp -s "$ODBCINI" "$work/ini.before" || fail "odbc.ini changed"
[[ -z $(find "$work" -name '.catalogue.db.*') ]] || fail "left a temporary file"
rm -rf "$work"

setup "empty file of the new data source's place: the tables are created"
mkdir -p "$work/data/midi"
: >"$work/data/midi/catalogue.db"
"$ensure" 2>/dev/null
[[ $(tables "$work/data/midi/catalogue.db") == "$expected_tables" ]] || fail "tables"
rm -rf "$work"

for content in catalogue bytes; do
  setup "non-empty file ($content) of an existing data source: left alone"
  db=$work/catalogue.db
  if [[ $content == catalogue ]]; then
    sqlite3 "$db" "CREATE TABLE Tune (TuneID INTEGER); INSERT INTO Tune VALUES (7)"
  else
    printf 'not a database' >"$db"
  fi
  dsn SQLite3 "$db"
  sum=$(md5sum <"$db")
  status=0
  "$ensure" 2>"$work/err" || status=$?
  [[ $(md5sum <"$db") == "$sum" ]] || fail "file changed"
  if [[ $content == catalogue ]]; then
    [[ $status -eq 0 && ! -s "$work/err" ]] || fail "status $status, not quiet: $(cat "$work/err")"
  else
    # not a database: said in one line
    [[ $status -eq 3 && $(wc -l <"$work/err") -eq 1 ]] || fail "status $status: $(cat "$work/err")"
  fi
  rm -rf "$work"
done

setup "data source on another driver: left alone"
db=$work/catalogue.db
: >"$db"
dsn "PostgreSQL Unicode" "$db"
status=0
"$ensure" 2>"$work/err" || status=$?
[[ ! -s "$db" ]] || fail "file written"
[[ $status -eq 3 && $(wc -l <"$work/err") -eq 1 ]] || fail "status $status: $(cat "$work/err")"
rm -rf "$work"

# What cannot be done is said in one line, and nothing is left half-made.
for what in "no SQLite driver" "no write access" "unreadable section"; do
  # root writes anywhere: no folder can refuse it
  [[ $what == "no write access" && $(id -u) -eq 0 ]] && continue
  setup "$what: one line, exit 3"
  case $what in
    "no SQLite driver") : >"$ODBCSYSINI/odbcinst.ini" ;;
    "no write access") chmod a-w "$work/data" ;;
    "unreadable section") printf '[midi]\n' >"$ODBCINI" ;;
  esac
  cp "$ODBCINI" "$work/ini.before"
  status=0
  "$ensure" 2>"$work/err" || status=$?
  [[ $status -eq 3 && $(wc -l <"$work/err") -eq 1 ]] || fail "status $status: $(cat "$work/err")"
  cmp -s "$ODBCINI" "$work/ini.before" || fail "odbc.ini changed: $(cat "$ODBCINI")"
  [[ -z $(find "$work/data" -mindepth 1) ]] || fail "left files: $(find "$work/data")"
  chmod -R u+w "$work"
  rm -rf "$work"
done

# An empty PostgreSQL database gets the tables, a catalogue keeps its tunes
# (only beside a private server: scripts/with-postgres).
if [[ -n ${MIDI_TEST_PG_SOCKET_DIR:-} ]]; then
  setup "empty PostgreSQL database: init creates the tables"
  pgdb=midi_init_$$
  psql=(psql -h "$MIDI_TEST_PG_SOCKET_DIR" -p "$MIDI_TEST_PG_PORT" -U "$MIDI_TEST_PG_USER" -X -q -t -A)
  "${psql[@]}" -d "$MIDI_TEST_PG_DATABASE" -c "CREATE DATABASE $pgdb"
  printf '[midi]\nDriver=PostgreSQL Unicode\nServername=%s\nPort=%s\nDatabase=%s\nUsername=%s\n' \
    "$MIDI_TEST_PG_SOCKET_DIR" "$MIDI_TEST_PG_PORT" "$pgdb" "$MIDI_TEST_PG_USER" >"$ODBCINI"
  "$ensure" 2>"$work/err" || fail "init failed: $(cat "$work/err")"
  pgtables() { "${psql[@]}" -d "$pgdb" -c "SELECT string_agg(tablename, ' ' ORDER BY tablename) FROM pg_tables WHERE schemaname = 'public'"; }
  [[ $(pgtables) == "album genre style tableids tune" ]] || fail "tables: $(pgtables)"
  "${psql[@]}" -d "$pgdb" -c "INSERT INTO tune (tuneid, tunetitle) VALUES (1, 'kept')"
  "$ensure" 2>"$work/err" || fail "second init failed: $(cat "$work/err")"
  [[ ! -s "$work/err" ]] || fail "second run not quiet: $(cat "$work/err")"
  [[ $("$MIDICATALOGUE" list | cut -f2) == kept ]] || fail "the tune is gone"
  "${psql[@]}" -d "$MIDI_TEST_PG_DATABASE" -c "DROP DATABASE $pgdb"
  rm -rf "$work"
fi

if [[ $failures -gt 0 ]]; then
  echo "$failures case(s) failed" >&2
  exit 1
fi
echo "all cases passed"
