// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the record-set layer does differently on each database engine, known
// by the name the driver reports (SQL_DBMS_NAME):
//  - a row locator: a column every table has that names one stored row
//    (SQLite's rowid, PostgreSQL's ctid). An edit or delete reaches its row
//    by it, so it touches that row alone even where another row holds the
//    same values. On an engine without one, rows are reached by their values.
//  - whether a change moves the row to a new locator (PostgreSQL), which the
//    UPDATE then gives back (RETURNING);
//  - the statement that keeps other writers off a table until the
//    transaction ends (PostgreSQL). On SQLite the first write of a transaction
//    already holds the whole database until the commit.

#include <string>

class CSqlDialect {
public:
    // The dialect of an engine by its SQL_DBMS_NAME ("SQLite", "PostgreSQL").
    static CSqlDialect ForDbms(const std::string& strDbmsName);

    bool HasRowLocator() const { return !m_strLocator.empty(); }
    // The locator as a column of a SELECT and of a condition ("rowid", "ctid").
    const std::string& LocatorColumn() const { return m_strLocator; }
    // Whether the locator reads as a long (else as a text).
    bool IsLocatorLong() const { return m_bLocatorLong; }
    // The parameter marker that compares with the locator's column.
    const std::string& LocatorMarker() const { return m_strLocatorMarker; }
    // Whether an UPDATE gives the row a new locator.
    bool LocatorMovesOnUpdate() const { return m_bLocatorMoves; }
    // The statement that locks strTable (already quoted) against other
    // writers; "" where the engine needs none.
    std::string LockTableSQL(const std::string& strTable) const;
    // The statement that brings the planner's statistics of strTable
    // (already quoted) up to date, "" where the engine needs none. A table
    // filled in one go keeps the statistics of its start until autovacuum
    // comes by: PostgreSQL then looks rows up by reading the whole table.
    // SQLite uses its indexes without statistics, and ANALYZE would add a
    // table of its own to the catalogue.
    std::string AnalyzeSQL(const std::string& strTable) const;

private:
    std::string m_strLocator;
    std::string m_strLocatorMarker = "?";
    bool m_bLocatorLong = false;
    bool m_bLocatorMoves = false;
    std::string m_strLockTable;  // with %T for the table
    std::string m_strAnalyze;    // with %T for the table
};
