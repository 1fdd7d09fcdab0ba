-- SPDX-FileCopyrightText: 2026 The MIDI authors
-- SPDX-License-Identifier: GPL-3.0-or-later
-- The catalogue as the schema scripts of earlier versions made it: no keys,
-- texts of any length. The program must keep working on such catalogues.
-- The MIDI catalogue on PostgreSQL. Names are unquoted, so the server keeps
-- them in lower case; the program folds its bracketed names the same way.
-- Every column accepts NULL except the identifier columns of Tune, Genre and
-- Style. Identifiers are issued by the program through TableIDs; the indexes
-- only speed up the lookups by them.
CREATE TABLE Tune (
  TuneID integer NOT NULL,
  TuneTitle varchar,
  Composer varchar,
  FileName varchar,
  Comments varchar,
  AlbumID integer,
  GenreID integer,
  StyleID integer
);
CREATE INDEX TuneByID ON Tune (TuneID);

CREATE TABLE Genre (
  GenreID integer NOT NULL,
  Genre varchar
);
CREATE INDEX GenreByID ON Genre (GenreID);

CREATE TABLE Style (
  StyleID integer NOT NULL,
  Style varchar
);
CREATE INDEX StyleByID ON Style (StyleID);

CREATE TABLE TableIDs (
  Tablename varchar,
  LastID integer
);
CREATE INDEX TableIDsByName ON TableIDs (Tablename);

CREATE TABLE Album (
  AlbumID integer,
  AlbumTitle varchar,
  Artist varchar,
  Instrument varchar,
  "group" varchar,
  Label varchar,
  TrackNumber integer,
  Catalog varchar
);
