// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Record sets over ODBC: a table's bound columns in members, a scrollable,
// updatable cursor kept in memory, and writes through bound parameters.
//
// Rules of the layer:
//  - NULL text reads as "" and "" is written as NULL;
//  - a NULL long reads as AFX_RFX_LONG_PSEUDO_NULL, a value no identifier takes;
//  - at most 255 characters (nMaxLength) of a text column are read;
//  - on add only the columns assigned after AddNew are written, on edit only
//    the changed ones;
//  - an edit or delete touches exactly the row the set read: it reaches the
//    row by the engine's row locator (where there is one) and by every value
//    the row was read with. When that finds no row, because someone else has
//    changed or deleted it meanwhile, nothing is written and a CDBException
//    says so. Each write is one transaction, repeated once on a fresh
//    connection when the connection was lost before its commit.

#include <sql.h>
#include <sqlext.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DBException.h"
#include "DBValue.h"

constexpr unsigned AFX_DB_USE_DEFAULT_TYPE = 0xFFFFFFFFu;
constexpr long AFX_RFX_LONG_PSEUDO_NULL = 0x4a4d4120L;  // a NULL long column reads as this

struct CODBCFieldInfo {
    std::string m_strName;
    short m_nSQLType = 0;
    unsigned long m_nPrecision = 0;
    short m_nScale = 0;
    short m_nNullability = 0;
};

class CDatabase;
class CRecordset;

// What DoFieldExchange receives: the set asks its columns one operation at a time.
class CFieldExchange {
public:
    enum FieldType { noFieldType = -1, outputColumn = 0, param = 1 };
    enum Operation {
        Name,        // collect column names and kinds
        Load,        // copy the current row's values into the members
        SetNull,     // members to null (AddNew)
        Store,       // read the members' values (to compare and to write)
    };
    void SetFieldType(unsigned nFieldType) { m_nFieldType = nFieldType; }

    Operation m_nOperation;
    unsigned m_nFieldType = outputColumn;
    CRecordset* m_prs;

    // The index of the next field during one exchange.
    unsigned m_nField = 0;

    CFieldExchange(Operation op, CRecordset* prs) : m_nOperation(op), m_prs(prs) {}
};

void RFX_Long(CFieldExchange* pFX, const char* szName, long& value);
void RFX_Text(CFieldExchange* pFX, const char* szName, std::string& value, int nMaxLength = 255,
              int nColumnType = SQL_VARCHAR, short nScale = 0);

class CRecordset {
public:
    enum OpenType { dynaset = 0, snapshot = 1, forwardOnly = 3 };
    enum OpenOptions : unsigned { none = 0 };

    explicit CRecordset(CDatabase* pDatabase = nullptr);
    virtual ~CRecordset();  // closes if open
    CRecordset(const CRecordset&) = delete;
    CRecordset& operator=(const CRecordset&) = delete;

    // Connects on the first call, runs the query with m_strFilter and stands on
    // the first row. Throws CDBException (the set then stays closed).
    virtual bool Open(unsigned nOpenType = AFX_DB_USE_DEFAULT_TYPE, const char* lpszSQL = nullptr,
                      unsigned dwOptions = none);
    // Ends the query; the set keeps its connection and may be opened again.
    virtual void Close();
    bool IsOpen() const;
    bool IsEOF() const;
    bool IsBOF() const;
    void MoveNext();
    void MoveFirst();
    bool CanScroll() const;
    bool CanUpdate() const;
    // Starts a new row: long members to AFX_RFX_LONG_PSEUDO_NULL, texts to "".
    void AddNew();
    // Starts changing the current row.
    void Edit();
    // Writes the pending new row or change (each update commits by itself).
    // After adding, the set stands where it stood before AddNew.
    bool Update();
    // Drops a pending AddNew or Edit and restores the members.
    void CancelUpdate();
    // Deletes the current row; the set then stands on a deleted row until a move.
    void Delete();
    // Runs the query again with the current m_strFilter, on the first row.
    bool Requery();
    // Reads the query's rows one at a time, in the order Open would show
    // them, each loaded into the members (as Open loads them) while onRow
    // runs; onRow returns false to stop. No row is kept and the set is not
    // open meanwhile nor after: for reading a large table once. A
    // connection found lost before the first row is replaced and the query
    // run again. Throws CDBException.
    void ReadEach(const std::function<bool()>& onRow, const char* lpszSQL = nullptr);
    // Rows seen so far (all rows once the set has walked past its last one).
    long GetRecordCount() const;
    void GetODBCFieldInfo(short nIndex, CODBCFieldInfo& fieldinfo);

    virtual std::string GetDefaultConnect();  // "ODBC;DSN=midi"
    virtual std::string GetDefaultSQL() = 0;
    virtual void DoFieldExchange(CFieldExchange* pFX) = 0;

    std::string m_strFilter;
    std::string m_strSort;
    unsigned m_nFields = 0;
    unsigned m_nDefaultType = dynaset;

    // The SELECT text sent at the last open (after bracket translation).
    const std::string& GetSQL() const { return m_strSQL; }
    bool IsDeleted() const;

protected:
    // The set's connection, made as Open makes it. Throws CDBException.
    CDatabase& GetConnectedDatabase();

    // What one row is called in messages ("tune"): "The tune was changed or
    // deleted by someone else ...".
    std::string m_strRowName = "record";

private:
    friend void RFX_Long(CFieldExchange*, const char*, long&);
    friend void RFX_Text(CFieldExchange*, const char*, std::string&, int, int, short);

    struct Column {
        std::string name;  // as written in the field exchange, e.g. "[TuneID]"
        bool isLong = false;
        int maxLength = 255;
    };
    using Value = CDBValue;
    // A row as stored: texts whole, and an empty text apart from NULL; in
    // m_rows one more value follows the columns, the row's locator (NULL on
    // an engine without one).
    using Row = std::vector<Value>;
    enum class EditMode { none, edit, addNew };

    void ExchangeField(CFieldExchange* pFX, const char* szName, long* pLong, std::string* pText, int nMaxLength);
    void Exchange(CFieldExchange::Operation op, const Row* pSource = nullptr);
    Row StoreMembers();
    // A stored row as the members see it: texts cut to their read length, an
    // empty text as NULL.
    Row SeenRow(const Row& stored) const;
    void EnsureConnected();
    void RunQuery();
    void ReadRows();
    // The SELECT of the columns, with the row locator when bLocator.
    std::string SelectSQL(bool bLocator) const;
    void Execute(const std::string& strSQL, const std::vector<Value>& params);
    // " WHERE ..." matching the stored row nRow exactly (NULL-safe), its
    // values appended to params.
    std::string RowCondition(size_t nRow, std::vector<Value>& params) const;
    // Runs strHead ("UPDATE ... SET ..." or "DELETE FROM ...", with the
    // values of its markers in params) on the current row in a transaction;
    // throws, writing nothing, unless it touches that row alone.
    void WriteCurrentRow(const std::string& strHead, std::vector<Value> params, bool bUpdate);
    void LoadCurrent();
    void RequireOpen(const char* szOperation) const;
    void RequireCurrentRow(const char* szOperation) const;
    [[noreturn]] void Fail(const CDBException& e);
    std::string TableName() const;
    std::string ColumnName(size_t i) const;

    CDatabase* m_pDatabase = nullptr;
    std::unique_ptr<CDatabase> m_pOwnDatabase;
    bool m_bOpen = false;
    unsigned m_nOpenType = dynaset;
    std::string m_strSQL;
    std::string m_strTable;  // the default SQL (a table name)
    std::vector<Column> m_columns;
    std::vector<CODBCFieldInfo> m_fieldInfo;
    std::vector<Row> m_rows;
    std::vector<bool> m_deleted;
    size_t m_nCurrent = 0;  // index into m_rows; m_rows.size() when past the end
    long m_nSeen = 0;
    EditMode m_editMode = EditMode::none;
    Row m_saved;  // AddNew: the members before; Edit: the row's values before
    // During one exchange: where Load takes values from and Store puts them.
    const Row* m_pExchangeSource = nullptr;
    Row* m_pExchangeTarget = nullptr;
};
