-- SPDX-FileCopyrightText: 2026 The MIDI authors
-- SPDX-License-Identifier: GPL-3.0-or-later
-- The MIDI catalogue on SQLite. Every column accepts NULL except the
-- identifier columns of Tune, Genre and Style and the table name of TableIDs.
-- Identifiers are issued by the program through TableIDs; the unique keys make
-- sure that no identifier, and no counter of TableIDs, is stored twice, also
-- when several programs share the catalogue. A text holds at most 255
-- characters, the length the program reads: a longer one is refused.
-- Write-ahead logging lets the programs read while one of them writes.
PRAGMA journal_mode = WAL;

CREATE TABLE Tune (
  TuneID INTEGER NOT NULL UNIQUE,
  TuneTitle TEXT CHECK (length(TuneTitle) <= 255),
  Composer TEXT CHECK (length(Composer) <= 255),
  FileName TEXT CHECK (length(FileName) <= 255),
  Comments TEXT CHECK (length(Comments) <= 255),
  AlbumID INTEGER,
  GenreID INTEGER,
  StyleID INTEGER
);

-- Files are looked up by name (the import skips the files already catalogued).
CREATE INDEX TuneFileName ON Tune (FileName);

CREATE TABLE Genre (
  GenreID INTEGER NOT NULL UNIQUE,
  Genre TEXT CHECK (length(Genre) <= 255)
);

CREATE TABLE Style (
  StyleID INTEGER NOT NULL UNIQUE,
  Style TEXT CHECK (length(Style) <= 255)
);

CREATE TABLE TableIDs (
  Tablename TEXT NOT NULL UNIQUE CHECK (length(Tablename) <= 255),
  LastID INTEGER
);

CREATE TABLE Album (
  AlbumID INTEGER UNIQUE,
  AlbumTitle TEXT CHECK (length(AlbumTitle) <= 255),
  Artist TEXT CHECK (length(Artist) <= 255),
  Instrument TEXT CHECK (length(Instrument) <= 255),
  "Group" TEXT CHECK (length("Group") <= 255),
  Label TEXT CHECK (length(Label) <= 255),
  TrackNumber INTEGER,
  Catalog TEXT CHECK (length(Catalog) <= 255)
);
