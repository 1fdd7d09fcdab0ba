-- SPDX-FileCopyrightText: 2026 The MIDI authors
-- SPDX-License-Identifier: GPL-3.0-or-later
-- The MIDI catalogue on PostgreSQL. Names are unquoted, so the server keeps
-- them in lower case; the program folds its bracketed names the same way.
-- Every column accepts NULL except the identifier columns of Tune, Genre and
-- Style and the table name of TableIDs. Identifiers are issued by the program
-- through TableIDs; the keys make sure that no identifier, and no counter of
-- TableIDs, is stored twice, also when several programs share the catalogue.
-- A text holds at most 255 characters, the length the program reads: a longer
-- one is refused.
CREATE TABLE Tune (
  TuneID integer PRIMARY KEY,
  TuneTitle varchar(255),
  Composer varchar(255),
  FileName varchar(255),
  Comments varchar(255),
  AlbumID integer,
  GenreID integer,
  StyleID integer
);

-- Files are looked up by name (the import skips the files already catalogued).
CREATE INDEX TuneFileName ON Tune (FileName);

CREATE TABLE Genre (
  GenreID integer PRIMARY KEY,
  Genre varchar(255)
);

CREATE TABLE Style (
  StyleID integer PRIMARY KEY,
  Style varchar(255)
);

CREATE TABLE TableIDs (
  Tablename varchar(255) PRIMARY KEY,
  LastID integer
);

CREATE TABLE Album (
  AlbumID integer UNIQUE,
  AlbumTitle varchar(255),
  Artist varchar(255),
  Instrument varchar(255),
  "group" varchar(255),
  Label varchar(255),
  TrackNumber integer,
  Catalog varchar(255)
);
