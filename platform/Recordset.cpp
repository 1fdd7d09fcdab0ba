// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Recordset.h"

#include <cstdint>
#include <optional>

#include "Database.h"
#include "OdbcConnection.h"
#include "OdbcStatement.h"

namespace {

// The first nMax characters of a UTF-8 text (a character is never split).
std::string Utf8Prefix(const std::string& s, int nMax)
{
    // A negative nMax means no limit. A text with no more bytes than nMax cannot have more
    // characters either, so it needs no counting.
    if (nMax < 0 || s.size() <= static_cast<size_t>(nMax))
        return s;
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character; any other byte starts one. For "aéb" (4
        // bytes) and nMax 2, the third start is found at byte 3, and the first 3 bytes, "aé", are
        // returned.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == static_cast<size_t>(nMax))
                return s.substr(0, i);
            ++chars;
        }
    }
    return s;
}

std::string StripBrackets(const std::string& name)
{
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        return name.substr(1, name.size() - 2);
    return name;
}

}  // namespace

// ---------------------------------------------------------------------------
// Field exchange

void RFX_Long(CFieldExchange* pFX, const char* szName, long& value)
{
    // Which of the two pointers is set tells ExchangeField the kind of the field; the length is of
    // no use for a long.
    pFX->m_prs->ExchangeField(pFX, szName, &value, nullptr, 0);
}

void RFX_Text(CFieldExchange* pFX, const char* szName, std::string& value, int nMaxLength, int, short)
{
    pFX->m_prs->ExchangeField(pFX, szName, nullptr, &value, nMaxLength);
}

void CRecordset::ExchangeField(CFieldExchange* pFX, const char* szName, long* pLong, std::string* pText,
                               int nMaxLength)
{
    // Fields named under another field type are skipped before the counter moves, so they take no
    // position in a row.
    if (pFX->m_nFieldType != CFieldExchange::outputColumn)
        return;
    // The position is the only link between a member, its entry in m_columns and its value in a
    // Row. DoFieldExchange therefore has to name the same fields in the same order in every pass.
    const unsigned i = pFX->m_nField++;
    switch (pFX->m_nOperation) {
    case CFieldExchange::Name:
        m_columns.push_back(Column{szName, pLong != nullptr, nMaxLength});
        break;
    case CFieldExchange::Load: {
        const Value& v = (*m_pExchangeSource)[i];
        // A long member has no NULL of its own, so a reserved number stands for it; Store turns
        // that number back into NULL.
        if (pLong)
            *pLong = v.isNull ? AFX_RFX_LONG_PSEUDO_NULL : v.n;
        else
            *pText = v.isNull ? std::string() : Utf8Prefix(v.s, nMaxLength);
        break;
    }
    case CFieldExchange::SetNull:
        if (pLong)
            *pLong = AFX_RFX_LONG_PSEUDO_NULL;
        else
            pText->clear();
        break;
    case CFieldExchange::Store: {
        Value v;
        v.isLong = pLong != nullptr;
        if (pLong) {
            v.isNull = *pLong == AFX_RFX_LONG_PSEUDO_NULL;
            v.n = v.isNull ? 0 : *pLong;
        } else {
            // An empty text member is stored as NULL, so the two cannot be told apart in a change.
            v.isNull = pText->empty();
            v.s = *pText;
        }
        m_pExchangeTarget->push_back(std::move(v));
        break;
    }
    }
}

// Runs DoFieldExchange once over all fields. The source row is only borrowed for the length of the
// call; Load needs one, the other operations do not.
void CRecordset::Exchange(CFieldExchange::Operation op, const Row* pSource)
{
    CFieldExchange fx(op, this);
    m_pExchangeSource = pSource;
    DoFieldExchange(&fx);
    m_pExchangeSource = nullptr;
}

// Reads the members into a new row of one value per column, without a slot for the locator. Store
// appends through m_pExchangeTarget, which is set only during this call.
CRecordset::Row CRecordset::StoreMembers()
{
    Row row;
    row.reserve(m_columns.size());
    m_pExchangeTarget = &row;
    Exchange(CFieldExchange::Store);
    m_pExchangeTarget = nullptr;
    return row;
}

// Gives a stored row as the members show it: without the locator and with texts cut to their
// maximum length. Update compares with this form. For a maximum of 3 and a stored "abcdef" the
// member holds "abc"; compared with the full text it would look changed, and the update would cut
// the stored value.
CRecordset::Row CRecordset::SeenRow(const Row& stored) const
{
    Row seen(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(m_columns.size()));
    for (size_t i = 0; i < seen.size(); ++i) {
        Value& v = seen[i];
        if (v.isLong)
            continue;
        v.s = Utf8Prefix(v.s, m_columns[i].maxLength);
        v.isNull = v.s.empty();  // an empty stored text reads like NULL
    }
    return seen;
}

// ---------------------------------------------------------------------------
// Life cycle

CRecordset::CRecordset(CDatabase* pDatabase) : m_pDatabase(pDatabase) {}

CRecordset::~CRecordset()
{
    Close();
}

std::string CRecordset::GetDefaultConnect()
{
    return "ODBC;DSN=midi";
}

void CRecordset::EnsureConnected()
{
    // A record set made without a database creates its own here, at first need, and keeps it for
    // later opens.
    if (!m_pDatabase) {
        m_pOwnDatabase = std::make_unique<CDatabase>();
        m_pDatabase = m_pOwnDatabase.get();
    }
    COdbcConnection* pConnection = m_pDatabase->GetConnection();
    if (pConnection && (pConnection->IsBroken() || pConnection->IsDead())) {
        // A connection that failed stays out of use; the next open connects afresh.
        m_pDatabase->SetBroken();
        m_pDatabase->Close();
    }
    if (!m_pDatabase->IsOpen()) {
        std::string strConnect = m_pDatabase->GetConnect();
        // A connect string the database already has takes precedence over the default of the
        // record set.
        if (strConnect.empty())
            strConnect = GetDefaultConnect();
        m_pDatabase->OpenEx(strConnect);
    }
}

CDatabase& CRecordset::GetConnectedDatabase()
{
    EnsureConnected();
    return *m_pDatabase;
}

// Marks the database broken when the connection was lost, then throws in every case; callers count
// on it not to return.
void CRecordset::Fail(const CDBException& e)
{
    if (e.IsConnectionLost() && m_pDatabase)
        m_pDatabase->SetBroken();
    throw e;
}

// Needs a connection, as the quoting depends on the driver. ColumnName has the same precondition,
// which is why callers run EnsureConnected first.
std::string CRecordset::TableName() const
{
    return m_pDatabase->GetConnection()->TranslateBrackets(m_strTable);
}

std::string CRecordset::ColumnName(size_t i) const
{
    const std::string& name = m_columns[i].name;
    // A name may come with or without brackets, but not empty; TranslateBrackets only quotes
    // bracketed names.
    std::string bracketed = name.front() == '[' ? name : "[" + name + "]";
    return m_pDatabase->GetConnection()->TranslateBrackets(bracketed);
}

bool CRecordset::Open(unsigned nOpenType, const char* lpszSQL, unsigned)
{
    if (m_bOpen)
        Close();
    m_nOpenType = nOpenType == AFX_DB_USE_DEFAULT_TYPE ? m_nDefaultType : nOpenType;
    m_strTable = lpszSQL && *lpszSQL ? lpszSQL : GetDefaultSQL();
    m_columns.clear();
    // The columns have to be known before the query, since SelectSQL builds its list from them.
    Exchange(CFieldExchange::Name);

    EnsureConnected();
    RunQuery();
    // Set only after the rows were read: when the query throws, the set stays closed.
    m_bOpen = true;
    return true;
}

void CRecordset::RunQuery()
{
    // A kept or pooled connection may have died while idle (a server
    // restart): the query then runs once more on a fresh connection.
    try {
        // ReadRows can be repeated: it clears the rows of a failed run, looks up the connection
        // again and builds the SQL anew for that connection's dialect.
        m_pDatabase->RunReconnecting([this] { ReadRows(); });
    } catch (const CDBException& e) {
        Fail(e);
    }
}

std::string CRecordset::SelectSQL(bool bLocator) const
{
    COdbcConnection* pConnection = m_pDatabase->GetConnection();
    std::string strSQL = "SELECT ";
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (i)
            strSQL += ", ";
        strSQL += ColumnName(i);
    }
    // The locator goes last so that the fields keep their positions: with two fields they are
    // columns 1 and 2, and the locator is column 3.
    if (bLocator)
        strSQL += ", " + pConnection->Dialect().LocatorColumn();
    strSQL += " FROM " + TableName();
    // Filter and sort are SQL fragments without their keyword; an empty one leaves its clause out.
    if (!m_strFilter.empty())
        strSQL += " WHERE " + pConnection->TranslateBrackets(m_strFilter);
    if (!m_strSort.empty())
        strSQL += " ORDER BY " + pConnection->TranslateBrackets(m_strSort);
    return strSQL;
}

// Hands the rows to onRow one at a time through the members, without keeping them. The set is
// closed before and stays closed, so navigation and changes do not apply here. onRow returns false
// to stop early, and the members then still hold the last row.
void CRecordset::ReadEach(const std::function<bool()>& onRow, const char* lpszSQL)
{
    if (m_bOpen)
        Close();
    m_strTable = lpszSQL && *lpszSQL ? lpszSQL : GetDefaultSQL();
    m_columns.clear();
    Exchange(CFieldExchange::Name);
    EnsureConnected();
    // Only a query that has handed out no row yet is run again on a fresh
    // connection: the rows handed out are not to come twice.
    bool bAnyRow = false;
    // One row is reused for the whole result. It has no locator slot, as this query does not
    // select one.
    Row row(m_columns.size());
    auto read = [&] {
        COdbcConnection* pConnection = m_pDatabase->GetConnection();
        m_strSQL = SelectSQL(false);
        COdbcStatement stmt(pConnection->hdbc());
        stmt.Execute(m_strSQL);
        if (static_cast<size_t>(stmt.GetColumnCount()) < m_columns.size())
            throw CDBException("The query returned fewer columns than the record set binds.");
        while (stmt.Fetch()) {
            for (size_t i = 0; i < m_columns.size(); ++i) {
                const auto col = static_cast<SQLUSMALLINT>(i + 1);
                row[i] = m_columns[i].isLong ? stmt.GetLong(col) : stmt.GetText(col);
            }
            bAnyRow = true;
            Exchange(CFieldExchange::Load, &row);
            if (!onRow())
                return;
        }
    };
    std::optional<CDBException> lostMidway;
    try {
        m_pDatabase->RunReconnecting([&] {
            // If this is called again after rows were handed out, the stored error is thrown in
            // place of a second query.
            if (lostMidway)
                throw *lostMidway;
            try {
                read();
            } catch (const CDBException& e) {
                // An error before the first row is not stored, so a repeated call queries again.
                if (bAnyRow)
                    lostMidway = e;
                throw;
            }
        });
    } catch (const CDBException& e) {
        Fail(e);
    }
}

void CRecordset::ReadRows()
{
    m_rows.clear();
    m_deleted.clear();
    m_fieldInfo.clear();
    m_nCurrent = 0;
    m_nSeen = 0;
    m_editMode = EditMode::none;

    COdbcConnection* pConnection = m_pDatabase->GetConnection();
    const CSqlDialect& dialect = pConnection->Dialect();
    const std::string strSQL = SelectSQL(dialect.HasRowLocator());
    m_strSQL = strSQL;

    COdbcStatement stmt(pConnection->hdbc());
    stmt.Execute(strSQL);
    const size_t nResultColumns = static_cast<size_t>(stmt.GetColumnCount());
    // With three fields and a locator at least four columns are needed; fewer would make the reads
    // below ask for a column that does not exist.
    if (nResultColumns < m_columns.size() + (dialect.HasRowLocator() ? 1 : 0))
        throw CDBException("The query returned fewer columns than the record set binds.");
    for (size_t i = 0; i < m_columns.size(); ++i) {
        // The name is the one of the field exchange (the driver may fold it).
        const COdbcStatement::ColumnInfo column = stmt.DescribeColumn(static_cast<SQLUSMALLINT>(i + 1));
        CODBCFieldInfo info;
        info.m_strName = StripBrackets(m_columns[i].name);
        info.m_nSQLType = column.nType;
        info.m_nPrecision = static_cast<unsigned long>(column.nSize);
        info.m_nScale = column.nScale;
        info.m_nNullability = column.nNullable;
        m_fieldInfo.push_back(std::move(info));
    }

    const auto nLocatorColumn = static_cast<SQLUSMALLINT>(m_columns.size() + 1);
    while (stmt.Fetch()) {
        // The extra last slot is there even on an engine without locators, so back() is never a
        // field value and the field positions are the same everywhere.
        Row row(m_columns.size() + 1);
        for (size_t i = 0; i < m_columns.size(); ++i) {
            const auto col = static_cast<SQLUSMALLINT>(i + 1);
            row[i] = m_columns[i].isLong ? stmt.GetLong(col) : stmt.GetText(col);
        }
        // Read after the fields because drivers without SQL_GD_ANY_ORDER accept SQLGetData only in
        // ascending column order.
        if (dialect.HasRowLocator())
            row.back() = dialect.IsLocatorLong() ? stmt.GetLong(nLocatorColumn) : stmt.GetText(nLocatorColumn);
        m_rows.push_back(std::move(row));
    }
    // One flag per row, under the same index as in m_rows.
    m_deleted.assign(m_rows.size(), false);
    LoadCurrent();
}

void CRecordset::Close()
{
    // Only the rows and the position go; the database connection is left open and the members keep
    // their values.
    if (!m_bOpen)
        return;
    m_bOpen = false;
    m_editMode = EditMode::none;
    m_rows.clear();
    m_deleted.clear();
    m_nCurrent = 0;
}

bool CRecordset::Requery()
{
    RequireOpen("Requery");
    // Closed while the query runs, so a failure leaves a closed set and not one with half its
    // rows. Table and columns are those of Open, but filter and sort are taken as they are now.
    m_bOpen = false;
    EnsureConnected();
    RunQuery();
    m_bOpen = true;
    return true;
}

// ---------------------------------------------------------------------------
// Navigation

bool CRecordset::IsOpen() const
{
    return m_bOpen;
}

bool CRecordset::IsEOF() const
{
    return !m_bOpen || m_nCurrent >= m_rows.size();
}

bool CRecordset::IsBOF() const
{
    // True only for a closed or empty set, not when the set stands on its first row.
    return !m_bOpen || m_rows.empty();
}

bool CRecordset::IsDeleted() const
{
    // Stays true after Delete until the set moves, as the position does not change by itself.
    return m_bOpen && m_nCurrent < m_rows.size() && m_deleted[m_nCurrent];
}

// Makes the row at m_nCurrent the current one, passing over deleted rows, and fills the members
// from it. Past the end the members are set to NULL. m_nSeen keeps the farthest row reached.
void CRecordset::LoadCurrent()
{
    while (m_nCurrent < m_rows.size() && m_deleted[m_nCurrent])
        ++m_nCurrent;
    if (m_nCurrent < m_rows.size()) {
        m_nSeen = std::max(m_nSeen, static_cast<long>(m_nCurrent + 1));
        Exchange(CFieldExchange::Load, &m_rows[m_nCurrent]);
    } else {
        m_nSeen = static_cast<long>(m_rows.size());
        Exchange(CFieldExchange::SetNull);
    }
}

void CRecordset::MoveNext()
{
    RequireOpen("MoveNext");
    // A pending change is dropped before the position moves; nothing is written by moving.
    if (m_editMode != EditMode::none)
        CancelUpdate();
    if (IsEOF())
        throw CDBException("Attempt to scroll past end or before beginning of data.");
    ++m_nCurrent;
    LoadCurrent();
}

void CRecordset::MoveFirst()
{
    RequireOpen("MoveFirst");
    if (m_editMode != EditMode::none)
        CancelUpdate();
    m_nCurrent = 0;
    LoadCurrent();
}

bool CRecordset::CanScroll() const
{
    return m_nOpenType != forwardOnly;
}

bool CRecordset::CanUpdate() const
{
    return m_bOpen && m_nOpenType != snapshot;
}

long CRecordset::GetRecordCount() const
{
    // The count of rows reached so far, not the size of the result: with 5 rows it is 1 after
    // Open, 2 after one MoveNext and 5 once the set has gone past the end. Rows deleted in this
    // set still count.
    return m_nSeen;
}

void CRecordset::GetODBCFieldInfo(short nIndex, CODBCFieldInfo& fieldinfo)
{
    RequireOpen("GetODBCFieldInfo");
    // nIndex counts from 0, unlike the columns of an ODBC statement.
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_fieldInfo.size())
        throw CDBException("Invalid field index " + std::to_string(nIndex) + ".");
    fieldinfo = m_fieldInfo[static_cast<size_t>(nIndex)];
}

void CRecordset::RequireOpen(const char* szOperation) const
{
    if (!m_bOpen)
        throw CDBException(std::string(szOperation) + ": the record set is not open.");
}

void CRecordset::RequireCurrentRow(const char* szOperation) const
{
    RequireOpen(szOperation);
    // The end is tested first, since IsDeleted is false there and would let the call through.
    if (IsEOF())
        throw CDBException(std::string(szOperation) + ": there is no current record.");
    if (IsDeleted())
        throw CDBException(std::string(szOperation) + ": the current record has been deleted.");
}

// ---------------------------------------------------------------------------
// Changes

void CRecordset::AddNew()
{
    RequireOpen("AddNew");
    if (m_editMode != EditMode::none)
        CancelUpdate();
    // The members are kept to be put back by Update or CancelUpdate. They are then set to NULL, so
    // that Update can tell which ones were assigned.
    m_saved = StoreMembers();
    Exchange(CFieldExchange::SetNull);
    m_editMode = EditMode::addNew;
}

void CRecordset::Edit()
{
    RequireCurrentRow("Edit");
    if (m_editMode != EditMode::none)
        CancelUpdate();
    // The comparison base comes from the stored row and not from the members, so a member assigned
    // before Edit counts as changed too.
    m_saved = SeenRow(m_rows[m_nCurrent]);
    m_editMode = EditMode::edit;
}

void CRecordset::CancelUpdate()
{
    if (m_editMode == EditMode::none)
        return;
    m_editMode = EditMode::none;
    // m_saved holds the members from before AddNew, or the row as read for Edit.
    Exchange(CFieldExchange::Load, &m_saved);
}

void CRecordset::Execute(const std::string& strSQL, const std::vector<Value>& params)
{
    COdbcStatement stmt(m_pDatabase->GetConnection()->hdbc());
    stmt.Execute(strSQL, params);
}

// Builds the WHERE clause that finds a row only if it still holds what was read. Besides the
// locator it compares every field with its full stored value, so a row changed meanwhile no longer
// matches. A locator, a first field of 5 and a NULL second field give three conditions but two
// parameters: the locator and 5.
std::string CRecordset::RowCondition(size_t nRow, std::vector<Value>& params) const
{
    std::string strWhere;
    auto add = [&](const std::string& strColumn, const Value& v, const std::string& strMarker) {
        strWhere += strWhere.empty() ? " WHERE " : " AND ";
        if (v.isNull) {
            // "= NULL" matches nothing in SQL. This form has no marker, so no parameter may be
            // added for it.
            strWhere += strColumn + " IS NULL";
        } else {
            strWhere += strColumn + " = " + strMarker;
            params.push_back(v);
        }
    };
    const CSqlDialect& dialect = m_pDatabase->GetConnection()->Dialect();
    if (const Value& locator = m_rows[nRow].back(); dialect.HasRowLocator() && !locator.isNull)
        add(dialect.LocatorColumn(), locator, dialect.LocatorMarker());
    for (size_t i = 0; i < m_columns.size(); ++i)
        add(ColumnName(i), m_rows[nRow][i], "?");
    return strWhere;
}

void CRecordset::WriteCurrentRow(const std::string& strHead, std::vector<Value> params, bool bUpdate)
{
    const size_t nRow = m_nCurrent;
    const CSqlDialect dialect = m_pDatabase->GetConnection()->Dialect();  // outlives a reconnect
    // RowCondition appends to params, so the values of the SET clause stay in front, in the order
    // of their markers.
    std::string strSQL = strHead + RowCondition(nRow, params);
    // Where an update gives the row a new locator, the statement has to return it; with the old
    // one the next change to this row would not find it.
    const bool bReturning = bUpdate && dialect.HasRowLocator() && dialect.LocatorMovesOnUpdate();
    if (bReturning)
        strSQL += " RETURNING " + dialect.LocatorColumn();

    // Starts as the old locator, which stays in place when the statement returns none.
    Value newLocator = m_rows[nRow].back();
    bool bWritten = false;
    try {
        bWritten = m_pDatabase->RunTransaction([&] {
            COdbcStatement stmt(m_pDatabase->GetConnection()->hdbc());
            stmt.Execute(strSQL, params);
            long nRows = 0;
            if (bReturning) {
                // RETURNING gives one row for each row changed, so counting them replaces
                // GetRowCount.
                for (; stmt.Fetch(); ++nRows)
                    newLocator = dialect.IsLocatorLong() ? stmt.GetLong(1) : stmt.GetText(1);
            } else {
                nRows = stmt.GetRowCount();
            }
            // More than one row can only match on an engine without locators,
            // where two rows hold the same values: neither is written.
            return nRows == 1;
        });
    } catch (const CDBException& e) {
        Fail(e);
    }
    if (!bWritten)
        throw CDBException("The " + m_strRowName + " was changed or deleted by someone else after it was read, so " +
                           "it was not " + (bUpdate ? "changed." : "deleted."));
    // Stored only after the write succeeded; when it throws, the row in memory keeps its old
    // locator.
    m_rows[nRow].back() = newLocator;
}

// Writes the pending AddNew or Edit and returns false only when an Edit changed nothing. If it
// throws, the edit mode and the members stay, so the caller can try again or call CancelUpdate.
bool CRecordset::Update()
{
    RequireOpen("Update");
    if (m_editMode == EditMode::none)
        throw CDBException("Update: there is no pending AddNew or Edit.");
    EnsureConnected();
    Row values = StoreMembers();

    if (m_editMode == EditMode::addNew) {
        // Only the columns assigned since AddNew: the others keep the table's default.
        std::string strColumns, strMarks;
        std::vector<Value> params;
        for (size_t i = 0; i < values.size(); ++i) {
            if (values[i].isNull)
                continue;
            // Tests params and not i, because leading columns may have been skipped: with the
            // first of three fields NULL, the lists hold the second and third and two markers.
            if (!params.empty()) {
                strColumns += ", ";
                strMarks += ", ";
            }
            strColumns += ColumnName(i);
            strMarks += "?";
            params.push_back(values[i]);
        }
        std::string strSQL = "INSERT INTO " + TableName();
        // With no column assigned there is no list to write, and the whole row takes the table's
        // defaults.
        strSQL += params.empty() ? " DEFAULT VALUES" : " (" + strColumns + ") VALUES (" + strMarks + ")";
        try {
            m_pDatabase->RunTransaction([&] {
                Execute(strSQL, params);
                return true;
            });
        } catch (const CDBException& e) {
            Fail(e);
        }
        // The set stays where it stood before AddNew; the new row shows after Requery.
        m_editMode = EditMode::none;
        Exchange(CFieldExchange::Load, &m_saved);
        return true;
    }

    // Edit: only the changed columns, on the row that was read.
    RequireCurrentRow("Update");
    std::string strSet;
    std::vector<Value> params;
    std::vector<size_t> changed;
    for (size_t i = 0; i < values.size(); ++i) {
        // An unchanged column stays out of SET, but RowCondition still compares its value.
        if (values[i] == m_saved[i])
            continue;
        strSet += changed.empty() ? " SET " : ", ";
        strSet += ColumnName(i) + " = ?";
        params.push_back(values[i]);
        changed.push_back(i);
    }
    if (changed.empty()) {
        m_editMode = EditMode::none;
        return false;
    }
    // The condition is built from the values in m_rows, so these may take the new values only
    // after this call.
    WriteCurrentRow("UPDATE " + TableName() + strSet, std::move(params), true);
    // Keyset semantics: the set sees its own change.
    for (size_t i : changed)
        m_rows[m_nCurrent][i] = values[i];
    m_editMode = EditMode::none;
    return true;
}

void CRecordset::Delete()
{
    RequireCurrentRow("Delete");
    if (m_editMode != EditMode::none)
        CancelUpdate();
    // A fresh connection does no harm here, as the row is found by its stored values and locator
    // and not by a cursor.
    EnsureConnected();
    WriteCurrentRow("DELETE FROM " + TableName(), {}, false);
    // The row stays in m_rows and is only flagged, so the indexes of the others hold; LoadCurrent
    // passes over it later.
    m_deleted[m_nCurrent] = true;
}
