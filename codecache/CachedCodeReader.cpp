#include "CachedCodeReader.h"

#include "CodeCache.h"

std::string CCachedCodeReader::ReadCode(const std::string& strPath, bool bIgnoreHarmony)
{
    if (!m_pCache)
        return m_reader.ReadCode(strPath, bIgnoreHarmony);
    m_strAbsPath = CCodeCache::AbsolutePath(strPath);
    std::string code;
    CFileStamp stamp;
    if (StatFileStamp(m_strAbsPath, stamp) && m_pCache->Find(m_strAbsPath, stamp, bIgnoreHarmony, code))
        return code;
    // The stamp stored is the one of the file actually read, taken before its
    // bytes: a file changed while it is read is read again next time.
    CFileCodes codes = m_reader.ReadCodes(strPath, stamp);
    m_pCache->Store(m_strAbsPath, stamp, codes);
    return bIgnoreHarmony ? std::move(codes.strWithoutHarmony) : std::move(codes.strAll);
}
