#include "Database.h"

#include "DBException.h"

class COdbcConnection {};

CDatabase::CDatabase() = default;
CDatabase::~CDatabase() = default;
void CDatabase::OpenEx(const std::string&) { throw CDBException("not implemented"); }
bool CDatabase::IsOpen() const { return false; }
void CDatabase::Close() {}
void CDatabase::SetBroken() {}
void CDatabase::ResetConnectionPool() {}
long CDatabase::GetPhysicalConnectCount() { return 0; }
