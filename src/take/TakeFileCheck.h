// Whether a take can be written to a file, checked before anything is recorded, so that a
// --record file that cannot be written is a bad command line on every run alike. The check
// makes the files the recorder will make and removes them again, so that the file system has
// its say (/proc, a read-only mount), not only the permissions.
#pragma once

#include <string>

namespace aerolyre {

/// Empty when file (the name as the recorder writes it, its suffix added) can be written,
/// else the system's reason: a missing or unwritable folder, a directory, a file that is not
/// a regular file, or one that exists and is not writable. A file without any write
/// permission bit counts as not writable also for root, so that such a take is never
/// replaced. An existing file is opened for writing and left as it was; a missing one is made
/// and removed again, and so is the recorder's temporary beside it (TemporaryTakeName).
std::string UnwritableTakeReason(const std::string& file);

/// Empty when a take can be recorded into name (a --record value: a folder's name as it is
/// given, any other name with its suffix added), else "cannot write \"FILE\": reason".
std::string TakeFileProblem(const std::string& name);

} // namespace aerolyre
