// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CachedCodeReader.h"

#include "CodeCache.h"
#include "PackedCodes.h"

std::string CCachedCodeReader::ReadCode(const std::string& strPath, bool bIgnoreHarmony)
{
    std::string code;
    ReadCode(strPath, bIgnoreHarmony, code);
    return code;
}

void CCachedCodeReader::ReadCode(const std::string& strPath, bool bIgnoreHarmony, std::string& code)
{
    if (!m_pCache) {
        code = m_reader.ReadCode(strPath, bIgnoreHarmony);
        return;
    }
    m_strAbsPath = CCodeCache::AbsolutePath(strPath);
    CFileStamp stamp;
    // A cache opened without loading its entries finds none: no need to look
    // at the file first.
    if (m_pCache->LoadedEntries() && StatFileStamp(m_strAbsPath, stamp) &&
        m_pCache->Find(m_strAbsPath, stamp, bIgnoreHarmony, code))
        return;
    // The stamp stored is the one of the file actually read, taken before its
    // bytes: a file changed while it is read is read again next time.
    // A typed search needs no lines: the entry is made without them, and a
    // search by ear that wants them reads the file again. A search of every
    // note needs no harmony notes judged either: its entry holds the classes
    // alone, and a search without harmony notes reads the file again.
    CPackedCodes packed;
    if (bIgnoreHarmony)
        m_reader.ReadCodeAndPacked(strPath, true, code, packed, stamp, false);
    else
        m_reader.ReadCodeAndClasses(strPath, code, packed, stamp);
    m_pCache->Store(m_strAbsPath, stamp, std::move(packed));
}

void CCachedCodeReader::ReadEarCode(const std::string& strPath, std::string& code)
{
    CPackedCodes packed;
    CFileStamp stamp;
    m_reader.ReadCodeAndPacked(strPath, true, code, packed, stamp);
    m_lines.clear();
    if (!UnpackLines(packed.lines, packed.nLineNotes, m_lines))
        m_lines.clear(); // not reached: the reader packed them
    AppendLineLetters(m_lines, code);
    if (m_pCache)
        m_pCache->Store(CCodeCache::AbsolutePath(strPath), stamp, std::move(packed));
}
