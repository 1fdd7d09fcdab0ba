#include "Recordset.h"

#include "Database.h"

void RFX_Long(CFieldExchange*, const char*, long&) {}
void RFX_Text(CFieldExchange*, const char*, std::string&, int, int, short) {}

CRecordset::CRecordset(CDatabase* pDatabase) : m_pDatabase(pDatabase) {}
CRecordset::~CRecordset() = default;
bool CRecordset::Open(unsigned, const char*, unsigned) { throw CDBException("not implemented"); }
void CRecordset::Close() {}
bool CRecordset::IsOpen() const { return false; }
bool CRecordset::IsEOF() const { return true; }
bool CRecordset::IsBOF() const { return true; }
void CRecordset::MoveNext() {}
void CRecordset::MoveFirst() {}
bool CRecordset::CanScroll() const { return true; }
bool CRecordset::CanUpdate() const { return true; }
void CRecordset::AddNew() {}
void CRecordset::Edit() {}
bool CRecordset::Update() { return false; }
void CRecordset::CancelUpdate() {}
void CRecordset::Delete() {}
bool CRecordset::Requery() { return false; }
long CRecordset::GetRecordCount() const { return 0; }
void CRecordset::GetODBCFieldInfo(short, CODBCFieldInfo&) {}
std::string CRecordset::GetDefaultConnect() { return "ODBC;DSN=midi"; }
bool CRecordset::IsDeleted() const { return false; }
