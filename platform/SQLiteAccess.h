// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How this process may use the SQLite database file behind an ODBC connect
// string, and how to open it when it may only read it.
//
// A database in write-ahead-log mode needs its -wal and -shm files beside it
// even to be read; a reader that may not write the file (a shared read-only
// copy, a file of another user, a read-only file system) must neither create
// them (a folder it cannot write refuses them, and in one it can write they
// would be left behind with the file's permissions, so that the next writer
// could no longer write the database) nor change the database. So a database
// that cannot be written is opened read-only ("mode=ro"), never creating a file:
//  - in rollback-journal mode as it is: readers and writers lock as usual;
//  - in WAL mode with its -wal and -shm present (someone who may write it has
//    it open, or left it so): through them, following that writer's changes;
//  - in WAL mode without a -wal file with anything in it (nobody has it open):
//    as an unchanging snapshot ("immutable"), taken afresh for each
//    connection; changes someone with write access makes meanwhile are not
//    followed by a connection already open;
//  - in WAL mode with changes in its -wal but no -shm, it cannot be read
//    safely without writing: connecting says so.

#include <string>

struct CSQLiteAccess {
    std::string strFile;     // the database file; "" when the connect string names no SQLite file
    std::string strReadOnly; // why it cannot be written ("its folder /x cannot be written: Permission
                             // denied"); "" when it can
    std::string strOpenName; // the name to connect with instead of the file's ("" for the file's own)
    bool bSnapshot = false;  // opened as an unchanging snapshot: not to be kept for later use
    std::string strCannotRead; // why it cannot be read without writing ("" when it can)
};

// Looks at the data source (DSN=...) or driver and database a connect string
// names. Neither opens nor changes the database file.
CSQLiteAccess SQLiteAccessFor(const std::string& strConnect);

// A value of an ODBC data source's section (user or system), "" when absent;
// nullptr for szKey gives the section's keys (empty when there is no such source).
std::string OdbcDataSourceValue(const std::string& strDsn, const char* szKey);

// Whether an ODBC driver (a name registered in odbcinst.ini, or the path of
// its library) is the SQLite ODBC driver.
bool IsSQLiteOdbcDriver(const std::string& strDriver);
