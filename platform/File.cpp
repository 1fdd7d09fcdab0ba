// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "File.h"

#include <algorithm>
#include <cerrno>
#include <vector>
#include <csetjmp>
#include <csignal>
#include <filesystem>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Turns POSIX file calls into reads of regular files, with failures reported as a CFileException
// that carries a cause, the errno and a ready message. CFile owns one descriptor, and CFileMapping
// takes an open CFile and a length and presents the content as one block of memory, copied when
// small and mapped when larger. Guarded then runs a parse over that block, while a thread-local
// guard and a process-wide SIGBUS handler let it end early if a page cannot be read. During a long
// parse the release methods hand back pages already passed. The stamp functions identify a file's
// state by path, by folder descriptor or by open file.
const char* MessageTemplate(CFileException::Cause cause)
{
    switch (cause) {
    case CFileException::fileNotFound:
        return "%1 was not found.";
    case CFileException::badPath:
        return "%1 contains an invalid path.";
    case CFileException::tooManyOpenFiles:
        return "%1 could not be opened because there are too many open files.";
    case CFileException::accessDenied:
        return "Access to %1 was denied.";
    case CFileException::invalidFile:
        return "An invalid file handle was associated with %1.";
    case CFileException::removeCurrentDir:
        return "%1 could not be removed because it is the current directory.";
    case CFileException::directoryFull:
        return "%1 could not be created because the directory is full.";
    case CFileException::badSeek:
        return "Seek failed on %1";
    case CFileException::hardIO:
        return "A hardware I/O error was reported while accessing %1.";
    case CFileException::sharingViolation:
        return "A sharing violation occurred while accessing %1.";
    case CFileException::lockViolation:
        return "A locking violation occurred while accessing %1.";
    case CFileException::diskFull:
        return "Disk full while accessing %1.";
    case CFileException::endOfFile:
        return "An attempt was made to access %1 past its end.";
    case CFileException::notRegularFile:
        return "%1 is not a regular file.";
    case CFileException::fileTooLarge:
        return "%1 is too large to be read (more than 2 GiB).";
    case CFileException::none:
    case CFileException::genericException:
        // Leaves for the general text below, which also serves a value that matches no case.
        break;
    }
    return "An unexpected error occurred while accessing %1.";
}

} // namespace

// The base class is built before the members, so the message still sees the whole name; only
// afterwards is it moved into m_strFileName.
CFileException::CFileException(Cause cause, int nOsError, std::string strFileName)
    : std::runtime_error(FormatMessage(cause, strFileName)),
      m_cause(cause),
      m_lOsError(nOsError),
      m_strFileName(std::move(strFileName))
{
}

// Several errno values share one cause: ENOTDIR, as for "a.mid/x" where a.mid is a file, counts as
// not found. EFBIG is not listed and would come out as genericException, so Map names fileTooLarge
// itself.
CFileException::Cause CFileException::CauseFromErrno(int nErrno)
{
    switch (nErrno) {
    case 0:
        return none;
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
        return fileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return accessDenied;
    case EISDIR:
        return notRegularFile;
    case ETXTBSY:
    case EBUSY:
        return sharingViolation;
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
    case EFAULT:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EBADF:
        return invalidFile;
    case EIO:
        return hardIO;
    case ENOSPC:
        return diskFull;
    case ESPIPE:
        return badSeek;
    default:
        return genericException;
    }
}

std::string CFileException::FormatMessage(Cause cause, const std::string& strFileName)
{
    const std::string name = strFileName.empty() ? std::string("An unnamed file") : strFileName;
    std::string text = MessageTemplate(cause);
    // Searched once, before the name goes in, so a file name that itself contains "%1" is left as
    // it is.
    const auto pos = text.find("%1");
    if (pos != std::string::npos)
        text.replace(pos, 2, name);
    return text;
}

namespace {

// open(2), and for a path longer than the system takes at once (PATH_MAX) the
// same reached folder by folder, each opened relative to the one before, as
// the walk lists such paths. Returns the descriptor or -1 with errno set.
int OpenPath(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags);
    if (fd >= 0 || errno != ENAMETOOLONG)
        return fd;
    // The walk starts at the root for an absolute path and at the current folder for a relative
    // one. From here on exactly one folder descriptor is held at a time.
    int dirFd = path[0] == '/' ? ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::size_t begin = 0;
    for (;;) {
        // Only the starting folder can fail here; a later part that fails returns further down.
        if (dirFd < 0)
            return -1;
        // Skips the slash left by the previous round as well as doubled ones: "/a//b/" yields "a",
        // then "b", and "b" already counts as the last part.
        while (begin < path.size() && path[begin] == '/')
            ++begin;
        const std::size_t end = path.find('/', begin);
        const std::string name = path.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        // The last part is opened as asked; a path ending in "/" names a folder.
        const bool bLast = end == std::string::npos || path.find_first_not_of('/', end) == std::string::npos;
        // The name is empty when the path holds nothing but slashes; "." then opens the starting
        // folder itself.
        const int next = ::openat(dirFd, name.empty() ? "." : name.c_str(),
                                  bLast ? flags : O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Kept because close may overwrite errno, which the caller reads after a -1.
        const int err = errno;
        ::close(dirFd);
        if (bLast || next < 0) {
            errno = err;
            return next;
        }
        dirFd = next;
        begin = end;
    }
}

} // namespace

CFile::~CFile()
{
    Close();
}

// A file opened earlier is closed first. If this open fails, the object stays closed but keeps the
// new name, which later messages use.
void CFile::Open(const std::string& strFileName)
{
    Close();
    m_strFileName = strFileName;
    // A null character inside the name would end it early at c_str(), and a different file would
    // be opened.
    if (strFileName.empty() || strFileName.find('\0') != std::string::npos)
        throw CFileException(strFileName.empty() ? CFileException::fileNotFound : CFileException::badPath, 0,
                             strFileName);
    // O_NONBLOCK keeps the open of a named pipe from waiting for a writer; the
    // type check below refuses everything but regular files.
    const int fd = OpenPath(strFileName, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        ThrowErrno(errno);
    // The type is asked of the descriptor, not the path, so the answer is about the very file that
    // was opened even if the name is changed meanwhile.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        ThrowErrno(err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        // No system call has failed here, so the error number is chosen: EISDIR for a folder,
        // EINVAL for a pipe or a device.
        throw CFileException(CFileException::notRegularFile, S_ISDIR(st.st_mode) ? EISDIR : EINVAL, strFileName);
    }
    // Set only after every check has passed, so a handle of 0 or more means an open regular file.
    m_hFile = fd;
}

std::uint64_t CFile::GetLength() const
{
    struct stat st {};
    if (m_hFile < 0)
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
    if (::fstat(m_hFile, &st) != 0)
        ThrowErrno(errno);
    return st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

namespace {

CFileStamp StampOf(const struct stat& st)
{
    CFileStamp stamp;
    stamp.nSize = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    // Seconds and nanoseconds become one number: 5 s and 20 ns give 5000000020.
    stamp.nMtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.nInode = static_cast<std::uint64_t>(st.st_ino);
    stamp.nDevice = static_cast<std::uint64_t>(st.st_dev);
    stamp.nCtimeNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

// Whether this process may read a file with this mode and owner, as the
// system's permission check decides without access control lists: the
// owner's bits for its owner, the group's for a member of its group, the
// others' for everyone else; the superuser reads every file.
bool MayRead(const struct stat& st)
{
    const uid_t uid = ::geteuid();
    if (uid == 0)
        return true;
    // The first class that fits decides alone: with mode 0044 the owner is refused although
    // everyone else may read.
    if (st.st_uid == uid)
        return (st.st_mode & S_IRUSR) != 0;
    // The effective group is compared separately, because the supplementary list need not contain
    // it.
    bool bMember = st.st_gid == ::getegid();
    if (!bMember) {
        // The supplementary groups, asked for once: they do not change while
        // the program runs.
        static const std::vector<gid_t> groups = [] {
            // A call with size 0 only returns the number of groups, which sizes the list for the
            // second call.
            std::vector<gid_t> list(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
            const int n = ::getgroups(static_cast<int>(list.size()), list.data());
            list.resize(static_cast<std::size_t>(std::max(n, 0)));
            return list;
        }();
        bMember = std::find(groups.begin(), groups.end(), st.st_gid) != groups.end();
    }
    return (st.st_mode & (bMember ? S_IRGRP : S_IROTH)) != 0;
}

} // namespace

// Judges the file without opening it, following symbolic links. On false the caller's stamp is
// untouched.
bool StatFileStamp(const std::string& strPath, CFileStamp& stamp)
{
    struct stat st {};
    if (::stat(strPath.c_str(), &st) != 0) {
        if (errno != ENAMETOOLONG)
            return false;
        // Looked at from its folder, reached folder by folder.
        const std::size_t nSlash = strPath.find_last_of('/');
        if (nSlash == std::string::npos)
            return false;
        // The slash stays in the folder part, so a file directly under the root gives "/" and not
        // an empty path.
        const int dirFd = OpenPath(strPath.substr(0, nSlash + 1), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0)
            return false;
        const int rc = ::fstatat(dirFd, strPath.c_str() + nSlash + 1, &st, 0);
        ::close(dirFd);
        if (rc != 0)
            return false;
    }
    if (!S_ISREG(st.st_mode) || !MayRead(st))
        return false;
    stamp = StampOf(st);
    return true;
}

// A relative name is looked up from nDirFd, which stays open and remains the caller's.
bool StatFileStampAt(int nDirFd, const char* szName, CFileStamp& stamp)
{
    struct stat st {};
    if (::fstatat(nDirFd, szName, &st, 0) != 0 || !S_ISREG(st.st_mode) || !MayRead(st))
        return false;
    stamp = StampOf(st);
    return true;
}

// Works on the text alone apart from asking for the current folder: "/a/b/../c/" becomes "/a/c".
// The file need not exist, and symbolic links are not resolved.
std::string AbsoluteNormalPath(const std::string& path)
{
    if (path.empty())
        return path;
    std::filesystem::path full(path);
    if (!full.is_absolute()) {
        // With an error code, a current folder that cannot be determined does not throw; the path
        // is returned as given.
        std::error_code ec;
        const std::filesystem::path cwd = std::filesystem::current_path(ec);
        if (ec)
            return path;
        full = cwd / full;
    }
    std::string normal = full.lexically_normal().string();
    // Normalizing keeps a trailing slash, so it is removed here, except for the root "/".
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

// Describes the open file even when its name has since been given to another one. StampOf fills
// this stamp and those taken by path alike, so they can be compared.
CFileStamp CFile::GetStamp() const
{
    struct stat st {};
    if (m_hFile < 0)
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
    if (::fstat(m_hFile, &st) != 0)
        ThrowErrno(errno);
    return StampOf(st);
}

// Repeats until nCount bytes have arrived or the file ends, so a smaller result means the end was
// reached: 16 bytes asked of a 10-byte file give 10.
std::size_t CFile::Read(void* pBuffer, std::size_t nCount)
{
    if (m_hFile < 0)
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
    auto* p = static_cast<unsigned char*>(pBuffer);
    std::size_t nDone = 0;
    while (nDone < nCount) {
        const ssize_t n = ::read(m_hFile, p + nDone, nCount - nDone);
        if (n < 0) {
            // A signal arrived before any byte was transferred; the same read is simply repeated.
            if (errno == EINTR)
                continue;
            ThrowErrno(errno);
        }
        if (n == 0)
            break;
        nDone += static_cast<std::size_t>(n);
    }
    return nDone;
}

void CFile::Close() noexcept
{
    if (m_hFile >= 0) {
        ::close(m_hFile);
        // Makes a second Close, such as the destructor's, do nothing; otherwise it could close a
        // descriptor number reused elsewhere.
        m_hFile = -1;
    }
}

void CFile::ThrowErrno(int nErrno) const
{
    throw CFileException(CFileException::CauseFromErrno(nErrno), nErrno, m_strFileName);
}

namespace {

// Given back in steps of this many bytes.
constexpr std::size_t kReleaseStep = std::size_t{8} << 20;
// Files up to this size are read into a buffer rather than mapped.
constexpr std::size_t kCopyLimit = std::size_t{1} << 20;

// The guarded parse running on this thread: the mapping it reads and where
// to go back to when reading it faults.
struct CGuard {
    const unsigned char* pBegin;
    const unsigned char* pEnd;
    sigjmp_buf jump;
};
// Kept per thread because a read fault is delivered to the thread that caused it; null while no
// guarded parse runs.
thread_local CGuard* t_pGuard = nullptr;
struct sigaction g_previousBusHandler {};

// Reading a mapped page that the file no longer backs, for instance after it was truncated, raises
// SIGBUS with the address in si_addr. An address inside this thread's guard jumps back into
// Guarded; others go to the previous handler.
void OnBusError(int nSignal, siginfo_t* pInfo, void* pContext)
{
    CGuard* const pGuard = t_pGuard;
    const auto* pAddress = static_cast<const unsigned char*>(pInfo->si_addr);
    if (pGuard && pAddress >= pGuard->pBegin && pAddress < pGuard->pEnd)
        siglongjmp(pGuard->jump, 1);
    // Not a mapped file's fault: handled as it would have been.
    if (g_previousBusHandler.sa_flags & SA_SIGINFO) {
        if (g_previousBusHandler.sa_sigaction) {
            g_previousBusHandler.sa_sigaction(nSignal, pInfo, pContext);
            return;
        }
    } else if (g_previousBusHandler.sa_handler != SIG_DFL && g_previousBusHandler.sa_handler != SIG_IGN) {
        // SIG_DFL and SIG_IGN are markers, not functions to call; both go on to the default action
        // below.
        g_previousBusHandler.sa_handler(nSignal);
        return;
    }
    ::signal(SIGBUS, SIG_DFL);
    ::raise(SIGBUS);
}

void InstallBusHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        // SA_SIGINFO supplies the fault address. SA_NODEFER leaves SIGBUS unblocked inside the
        // handler, so its final raise takes effect at once.
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &g_previousBusHandler);
    });
}

} // namespace

void CFileMapping::Map(CFile& file, std::uint64_t nLength)
{
    // Done before anything can throw, so a failed Map leaves the object empty and not on the old
    // content.
    Unmap();
    if (nLength > (std::uint64_t{2} << 30))
        throw CFileException(CFileException::fileTooLarge, EFBIG, file.GetFilePath());
    // mmap refuses a length of zero; an empty file is represented by a null pointer and size 0.
    if (nLength == 0)
        return;
    if (nLength <= kCopyLimit) {
        // Allocated at the full limit the first time, so later small files reuse it without
        // another allocation.
        if (m_nBufferSize < nLength) {
            m_pBuffer = std::make_unique_for_overwrite<unsigned char[]>(kCopyLimit);
            m_nBufferSize = kCopyLimit;
        }
        // The size is what was really read, which is less than nLength if the file has shrunk.
        // Reading starts at the descriptor's current position, whereas a mapping starts at offset
        // 0.
        m_nSize = file.Read(m_pBuffer.get(), static_cast<std::size_t>(nLength));
        m_pData = m_pBuffer.get();
        m_pReleased = m_pData;
        return;
    }
    void* p = ::mmap(nullptr, static_cast<std::size_t>(nLength), PROT_READ, MAP_PRIVATE, file.GetHandle(), 0);
    if (p == MAP_FAILED)
        throw CFileException(CFileException::CauseFromErrno(errno), errno, file.GetFilePath());
    ::madvise(p, static_cast<std::size_t>(nLength), MADV_SEQUENTIAL);
    m_pData = static_cast<const unsigned char*>(p);
    m_nSize = static_cast<std::size_t>(nLength);
    m_bMapped = true;
    m_pReleased = m_pData;
    m_nNextRelease = reinterpret_cast<std::uintptr_t>(m_pData) + kReleaseStep;
}

void CFileMapping::Unmap() noexcept
{
    if (m_bMapped)
        ::munmap(const_cast<unsigned char*>(m_pData), m_nSize);
    m_bMapped = false;
    m_pData = m_pReleased = nullptr;
    // No address exceeds this value, so no release falls due until a new mapping sets its own; the
    // copied case leaves it in place. The buffer itself is kept for the next Map.
    m_nNextRelease = UINTPTR_MAX;
    m_nSize = 0;
}

// Gives back whole pages from the last mark up to the page holding p. With 4096-byte pages and p
// at offset 10000, bytes up to 8192 go and the page being read stays. Pages read again later are
// fetched anew from the file.
void CFileMapping::ReleaseNow(const unsigned char* p) noexcept
{
    if (!m_bMapped || p <= m_pReleased)
        return;
    const std::size_t nPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t nUpTo = static_cast<std::size_t>(std::min(p, m_pData + m_nSize) - m_pData) / nPage * nPage;
    const std::size_t nFrom = static_cast<std::size_t>(m_pReleased - m_pData);
    if (nUpTo > nFrom)
        ::madvise(const_cast<unsigned char*>(m_pReleased), nUpTo - nFrom, MADV_DONTNEED);
    // The mark never moves backwards, even when p lies in the page where it already stands.
    m_pReleased = m_pData + std::max(nUpTo, nFrom);
    m_nNextRelease = reinterpret_cast<std::uintptr_t>(p) + kReleaseStep;
}

void CFileMapping::ReleaseRange(const unsigned char* pFrom, const unsigned char* pTo) noexcept
{
    if (!m_bMapped)
        return;
    pFrom = std::max(pFrom, m_pData);
    pTo = std::min(pTo, m_pData + m_nSize);
    const std::size_t nPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // The start is rounded up and the end down, so pages shared with neighbouring data stay: with
    // 4096-byte pages, 5000 to 20000 releases 8192 to 16384, and 5000 to 8000 nothing.
    const std::size_t nFrom = (static_cast<std::size_t>(pFrom - m_pData) + nPage - 1) / nPage * nPage;
    const std::size_t nTo = static_cast<std::size_t>(pTo - m_pData) / nPage * nPage;
    if (nTo > nFrom)
        ::madvise(const_cast<unsigned char*>(m_pData) + nFrom, nTo - nFrom, MADV_DONTNEED);
}

// Gives false when a fault cut the parse short, so its partial results must be discarded. The jump
// skips the rest of parse without unwinding, so it must not rely on destructors running while it
// reads the block.
bool CFileMapping::Guarded(const std::function<void()>& parse) const
{
    InstallBusHandler();
    CGuard guard{m_pData, m_pData + m_nSize, {}};
    CGuard* const pOuter = t_pGuard;
    // Returns 0 when first called and 1 when the handler jumps back. The second argument saves the
    // signal mask, which the jump restores.
    if (sigsetjmp(guard.jump, 1) != 0) {
        t_pGuard = pOuter;
        return false;
    }
    // Published only once the jump buffer is filled, since the handler may use it from this
    // moment. The outer guard is put back afterwards, so guarded parses can nest.
    t_pGuard = &guard;
    parse();
    t_pGuard = pOuter;
    return true;
}
