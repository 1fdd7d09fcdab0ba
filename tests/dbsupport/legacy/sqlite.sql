-- SPDX-FileCopyrightText: 2026 The MIDI authors
-- SPDX-License-Identifier: GPL-3.0-or-later
-- The catalogue as the schema scripts of earlier versions made it: no keys,
-- texts of any length. The program must keep working on such catalogues.
-- The MIDI catalogue on SQLite. Every column accepts NULL except the
-- identifier columns of Tune, Genre and Style. Identifiers are issued by the
-- program through TableIDs; the indexes only speed up the lookups by them.
CREATE TABLE Tune (
  TuneID INTEGER NOT NULL,
  TuneTitle TEXT,
  Composer TEXT,
  FileName TEXT,
  Comments TEXT,
  AlbumID INTEGER,
  GenreID INTEGER,
  StyleID INTEGER
);
CREATE INDEX TuneByID ON Tune (TuneID);

CREATE TABLE Genre (
  GenreID INTEGER NOT NULL,
  Genre TEXT
);
CREATE INDEX GenreByID ON Genre (GenreID);

CREATE TABLE Style (
  StyleID INTEGER NOT NULL,
  Style TEXT
);
CREATE INDEX StyleByID ON Style (StyleID);

CREATE TABLE TableIDs (
  Tablename TEXT,
  LastID INTEGER
);
CREATE INDEX TableIDsByName ON TableIDs (Tablename);

CREATE TABLE Album (
  AlbumID INTEGER,
  AlbumTitle TEXT,
  Artist TEXT,
  Instrument TEXT,
  "Group" TEXT,
  Label TEXT,
  TrackNumber INTEGER,
  Catalog TEXT
);
