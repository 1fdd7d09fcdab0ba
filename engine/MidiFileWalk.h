// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recursive walk for MIDI files used by the folder tree and by midisearch.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "File.h"

// True when the name is not empty and its last four characters (the whole name
// when shorter) equal ".mid" without regard to letter case.
bool IsMidiFileName(std::string_view name);

// A folder or file as the file system knows it, whatever path reaches it.
struct CFileId {
    std::uint64_t dev = 0;
    std::uint64_t ino = 0;
    bool operator==(const CFileId&) const = default;
};

struct CFileIdHash {
    std::size_t operator()(const CFileId& id) const noexcept;
};

// One walk for MIDI files over one or more folders (one search). Each folder
// is walked with everything below it in the file system's listing order (no
// sorting); a subfolder's files come at the point where the subfolder is met.
// onFile receives the full path (folder, "/" if folder does not end in one,
// then the names down to the file) of every non-folder entry whose name
// passes IsMidiFileName.
//
// Symbolic links are followed, to folders and to files, and the paths handed
// out run through them. Every real folder (device and inode) is entered at
// most once per walk, so a link loop ends and a link into a folder walked
// before adds nothing; a file reached through a symbolic link is handed out
// once, under the first path that reaches it (a link to a file the walk lists
// under its own name adds nothing, nor does a second link to the same file).
// A dangling link is passed over in silence. Pseudo file systems (proc,
// sysfs, ...) are not entered; a folder that cannot be opened or listed is
// skipped without anything being listed under its name, and named to the
// callback set with SetFolderErrorCallback.
class CMidiFileWalk {
public:
    using FileCallback = std::function<void(const std::string& path)>;
    using CancelCallback = std::function<bool()>;
    // A folder that could not be opened or listed, and the errno saying why.
    using FolderErrorCallback = std::function<void(const std::string& path, int nError)>;

    // isCancelled, when given, is asked on entering each folder; once it
    // answers true the walk stops.
    explicit CMidiFileWalk(FileCallback onFile, CancelCallback isCancelled = {});

    // Walks folder and everything below it that this walk has not entered
    // yet. Returns false when the walk was stopped by isCancelled.
    bool Walk(const std::string& folder);

    void SetFolderErrorCallback(FolderErrorCallback onFolderError) { m_onFolderError = std::move(onFolderError); }

    // A file with its stamp as StatFileStamp takes it (bStamp false where
    // that fails), looked at from its folder.
    using StampedFileCallback = std::function<void(const std::string& path, bool bStamp, const CFileStamp& stamp)>;
    // Once set, every file the walk finds goes to onStampedFile in place of
    // onFile: a search that decides by stamps need not look at each file
    // again by its whole path.
    void SetStampedFileCallback(StampedFileCallback onStampedFile) { m_onStampedFile = std::move(onStampedFile); }

    // For a file named on its own (not found by the walk): true the first
    // time a real file is met, false when the walk has handed it out already
    // or it was taken before; later walks then leave it out. A file that
    // cannot be looked at is always taken (reading it reports why).
    bool TakeFile(const std::string& path);

private:
    // Walks the open folder fd; parentDev is the device of the folder it was
    // reached from, none for a folder the walk starts at.
    bool WalkFolder(int fd, std::optional<std::uint64_t> parentDev);
    bool EnterSubfolder(int parentFd, std::uint64_t parentDev, const std::string& name);
    void AddLinkedFile(int fd, const std::string& name, const CFileId& target);
    // Hands the file name of the open folder fd to the callback.
    void HandOut(int fd, const std::string& name);
    bool IsListedInEnteredFolder(const std::string& path) const;
    void ReportFolderError(int nError, const std::string& path) const;

    FileCallback m_onFile;
    CancelCallback m_isCancelled;
    FolderErrorCallback m_onFolderError;
    StampedFileCallback m_onStampedFile;
    std::string m_path;          // the folder being listed, ending in "/"
    std::vector<char> m_listing; // room for a folder's entries as the kernel gives them
    std::unordered_set<CFileId, CFileIdHash> m_folders;     // real folders entered so far
    std::unordered_set<CFileId, CFileIdHash> m_linkedFiles; // real files handed out through a link
};

// A walk of one folder (see CMidiFileWalk). Returns false when it was stopped
// by isCancelled.
bool WalkMidiFiles(const std::string& folder,
                   const std::function<void(const std::string& path)>& onFile,
                   const std::function<bool()>& isCancelled = {});
