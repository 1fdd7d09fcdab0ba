// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A read-only file and the exception that reports why a file operation failed,
// with the standard texts the user sees ("/home/u/x.mid was not found.").

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

class CFileException : public std::runtime_error {
public:
    // Why the operation failed; decides the text.
    enum Cause {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
        notRegularFile, // a folder, pipe, socket or device where a file was wanted
        fileTooLarge,   // larger than any file of its kind: not read
    };

    CFileException(Cause cause, int nOsError, std::string strFileName);

    // The cause that errno value nErrno stands for.
    static Cause CauseFromErrno(int nErrno);

    // The standard text of a cause with the file name in place of %1 (an empty
    // name reads "An unnamed file").
    static std::string FormatMessage(Cause cause, const std::string& strFileName);

    // The same text as what().
    std::string GetErrorMessage() const { return what(); }

    Cause m_cause;
    int m_lOsError;
    std::string m_strFileName;
};

// What tells one version of a file from another without reading it: its size,
// modification and change times in nanoseconds, device and inode number. A
// file rewritten in place keeps its device and inode; its change time moves
// with every write and every change of its times, owner or mode, even when
// the modification time is put back.
struct CFileStamp {
    std::uint64_t nSize = 0;
    std::int64_t nMtimeNs = 0;
    std::uint64_t nInode = 0;
    std::uint64_t nDevice = 0;
    std::int64_t nCtimeNs = 0;
    bool operator==(const CFileStamp&) const = default;
};

// The stamp of the file strPath leads to (symbolic links followed); false when
// it cannot be looked at, is no regular file or cannot be read by this
// process (judged from its mode and owner against the process's user and
// groups, without opening it).
bool StatFileStamp(const std::string& strPath, CFileStamp& stamp);
// The same for the entry szName of the open folder nDirFd: a walk that has
// the folder open looks at its files without the whole path being resolved
// again for each.
bool StatFileStampAt(int nDirFd, const char* szName, CFileStamp& stamp);

// path made absolute (against the current folder) with "." and ".." taken
// out and repeated or trailing "/" dropped, by its spelling alone: symbolic
// links are kept as given. The form in which the catalogue stores a file's
// name; "" stays "".
std::string AbsoluteNormalPath(const std::string& path);

// A file opened for reading only. Open throws CFileException; so do GetLength
// and Read when the system reports an error. The destructor closes the file.
class CFile {
public:
    CFile() = default;
    explicit CFile(const std::string& strFileName) { Open(strFileName); }
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    virtual ~CFile();

    // Opens a regular file for reading. Folders, devices, pipes and sockets are
    // refused with notRegularFile: reading them could block or never end.
    void Open(const std::string& strFileName);

    bool IsOpen() const { return m_hFile >= 0; }
    // The open file's descriptor (-1 when closed), for mapping it.
    int GetHandle() const { return m_hFile; }
    const std::string& GetFilePath() const { return m_strFileName; }

    std::uint64_t GetLength() const;

    // The stamp of the open file. Throws CFileException.
    CFileStamp GetStamp() const;

    // Reads up to nCount bytes at the current position; returns the number
    // read, less than nCount only at the end of the file.
    std::size_t Read(void* pBuffer, std::size_t nCount);

    // Closes the file if it is open; never throws.
    void Close() noexcept;

protected:
    [[noreturn]] void ThrowErrno(int nErrno) const;

    int m_hFile = -1;
    std::string m_strFileName;
};

// The bytes of an open file mapped for reading, so that a large file is read
// without being copied into memory. A small file is read into a buffer
// instead (kept from file to file): mapping and unmapping cost more than
// reading a few kilobytes, most of all in a program with several threads. Pages already parsed can be given back
// (ReleaseBefore): reading a file forward then holds only a few megabytes of
// it at a time, however large it is. Unmapped by the destructor.
class CFileMapping {
public:
    CFileMapping() = default;
    CFileMapping(const CFileMapping&) = delete;
    CFileMapping& operator=(const CFileMapping&) = delete;
    ~CFileMapping() { Unmap(); }

    // Maps (or reads) the first nLength bytes of file, from its current
    // position for a small file. Throws CFileException.
    void Map(CFile& file, std::uint64_t nLength);
    void Unmap() noexcept;

    std::span<const unsigned char> Data() const { return {m_pData, m_nSize}; }

    // Gives back the whole pages before p (inside the mapping) once p has
    // moved some megabytes past what was last given back; cheap otherwise.
    void ReleaseBefore(const unsigned char* p) noexcept
    {
        if (reinterpret_cast<std::uintptr_t>(p) >= m_nNextRelease)
            ReleaseNow(p);
    }

    // Gives back the whole pages inside [pFrom, pTo) that a look ahead of
    // the reading has passed, leaving what ReleaseBefore tracks as it is: they
    // are read in again from the file when the reading itself comes to them.
    void ReleaseRange(const unsigned char* pFrom, const unsigned char* pTo) noexcept;

    // Runs parse over the mapping. A file cut short by another program while
    // it is mapped makes reading past its new end fault (a bus error): parse
    // is then abandoned and false returned. parse must hold nothing that
    // needs destroying when it is abandoned (plain loops over the bytes).
    bool Guarded(const std::function<void()>& parse) const;

private:
    void ReleaseNow(const unsigned char* p) noexcept;

    const unsigned char* m_pData = nullptr;
    std::size_t m_nSize = 0;
    bool m_bMapped = false;
    std::unique_ptr<unsigned char[]> m_pBuffer; // for a small file
    std::size_t m_nBufferSize = 0;
    const unsigned char* m_pReleased = nullptr;   // pages before it given back
    std::uintptr_t m_nNextRelease = UINTPTR_MAX; // where the next ReleaseBefore acts
};
