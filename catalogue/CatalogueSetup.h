// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Making the catalogue on first use. When the ODBC data source does not
// exist, a user data source on the SQLite ODBC driver ("SQLite3") is written
// into the user's odbc.ini ($ODBCINI, else ~/.odbc.ini of the account) on
// $XDG_DATA_HOME/midi/catalogue.db (~/.local/share/midi/ when XDG_DATA_HOME is
// not set; NAME.db there for a data source of another name), and that file gets the catalogue's tables. An existing data source
// is never changed, nor a database file with anything in it; an SQLite file of
// 0 bytes named by the data source (the driver leaves one where a catalogue
// was deleted) gets the tables. A new catalogue file is built beside its place
// and moved there whole, so nobody ever finds one with half its tables.

#include <stdexcept>
#include <string>

// What the catalogue set-up did: nothing, or one line saying what it made.
struct CCatalogueSetup {
    enum class Action { none, createdDataSource, filledEmptyFile, createdTables };
    Action action = Action::none;
    std::string strMessage;  // "" for none
};

// The catalogue cannot be made or reached: what() says what is missing and
// how to put it right, in one sentence or two, for a box or one line.
class CCatalogueSetupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The data source of the catalogue when none is named.
inline constexpr const char* kDefaultDataSource = "midi";

// Whether ODBC knows a user or system data source of this name.
bool DataSourceExists(const std::string& strDsn);

// On start: creates the data source and its catalogue when it does not exist,
// and the tables in an empty SQLite file it names. Throws CCatalogueSetupError.
CCatalogueSetup EnsureCatalogue(const std::string& strDsn = kDefaultDataSource);

// Before a command-line tool reads the catalogue: EnsureCatalogue for the
// default data source; any other name must exist already. Gives the line to
// print ("" for nothing done). Throws CCatalogueSetupError.
std::string PrepareCatalogueForTool(const std::string& strDsn);

// The same, and then, on a data source whose database has no catalogue tables
// yet (an empty PostgreSQL database, say), creates them in one transaction.
// Throws CCatalogueSetupError, also when the data source cannot be reached.
CCatalogueSetup InitCatalogue(const std::string& strDsn);

// When the catalogue the connect string reaches cannot be written (an SQLite
// file, or its folder, this user may not write, or one on a read-only file
// system): "the catalogue FILE is read-only (WHY)". "" when it can be
// written, or when that shows only on writing (a database server). Such a
// catalogue is read without writing anything beside it (see SQLiteAccess.h).
std::string CatalogueReadOnlyText(const std::string& strConnect);

// The schema scripts carried in the program, by engine.
const char* CatalogueSchemaSQLite();
const char* CatalogueSchemaPostgreSQL();
