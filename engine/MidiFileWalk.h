#pragma once
// The recursive walk for MIDI files used by the folder tree and by midisearch.

#include <functional>
#include <string>
#include <string_view>

// True when the name is not empty and its last four characters (the whole name
// when shorter) equal ".mid" without regard to letter case.
bool IsMidiFileName(std::string_view name);

// Walks folder and everything below it in the file system's listing order (no
// sorting); a subfolder's files come at the point where the subfolder is met.
// onFile receives the full path (folder, "/" if folder does not end in one, then
// the names down to the file) of every non-folder entry whose name passes
// IsMidiFileName. Symbolic links to folders are not followed and pseudo file
// systems (proc, sysfs, ...) are not entered; a folder that cannot be listed is
// skipped without anything being listed under its name. isCancelled, when given,
// is asked on entering each folder; once it answers true the walk stops.
// Returns false when the walk was stopped that way.
bool WalkMidiFiles(const std::string& folder,
                   const std::function<void(const std::string& path)>& onFile,
                   const std::function<bool()>& isCancelled = {});
