// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SqlDialect.h"

CSqlDialect CSqlDialect::ForDbms(const std::string& strDbmsName)
{
    CSqlDialect d;
    if (strDbmsName == "SQLite") {
        d.m_strLocator = "rowid";
        d.m_bLocatorLong = true;
    } else if (strDbmsName == "PostgreSQL") {
        // ctid is the row version's place in the table: an UPDATE writes a new
        // version elsewhere, so a change by anyone else also changes it.
        d.m_strLocator = "ctid";
        d.m_strLocatorMarker = "CAST(? AS tid)";
        d.m_bLocatorMoves = true;
        // Conflicts with every writer and with itself, not with readers.
        d.m_strLockTable = "LOCK TABLE %T IN SHARE ROW EXCLUSIVE MODE";
        d.m_strAnalyze = "ANALYZE %T";
    }
    return d;
}

namespace {

std::string ForTable(std::string strSQL, const std::string& strTable)
{
    if (const size_t n = strSQL.find("%T"); n != std::string::npos)
        strSQL.replace(n, 2, strTable);
    return strSQL;
}

} // namespace

std::string CSqlDialect::LockTableSQL(const std::string& strTable) const
{
    return ForTable(m_strLockTable, strTable);
}

std::string CSqlDialect::AnalyzeSQL(const std::string& strTable) const
{
    return ForTable(m_strAnalyze, strTable);
}
