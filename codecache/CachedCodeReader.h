// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads a file's code through the cache: the cached code while the file's
// stamp is the one it was cached with, else the file itself, whose two codes
// then go into the cache. One reader per thread; many may share one cache.

#include <string>

#include "MIDIFileReader.h"

class CCodeCache;

class CCachedCodeReader {
public:
    // pCache may be null: every file is then read as CMIDIFileReader reads it.
    explicit CCachedCodeReader(CCodeCache* pCache) : m_pCache(pCache) {}

    // The file code of the file at strPath, as CMIDIFileReader::ReadCode
    // gives it, and throwing CFileException as it does.
    std::string ReadCode(const std::string& strPath, bool bIgnoreHarmony);
    // The same into code (replaced): a caller that reads file after file
    // into one string keeps its memory instead of allocating a code a file.
    void ReadCode(const std::string& strPath, bool bIgnoreHarmony, std::string& code);

    // The code a search by ear matches (as CMIDIFileReader::ParseEarCode
    // gives it) into code (replaced). The file is read, whatever the cache
    // holds (a search by ear takes the cached entries where they lie), and
    // its entry written; throws CFileException.
    void ReadEarCode(const std::string& strPath, std::string& code);

    CCodeCache* GetCache() const { return m_pCache; }

private:
    CCodeCache* m_pCache;
    CMIDIFileReader m_reader; // keeps its read buffer from file to file
    std::string m_strAbsPath;
    std::string m_lines; // an ear code's lines, as classes
};
