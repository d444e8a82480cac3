#pragma once
#include <string>

// Names of files as the system spells them: '/' on POSIX, '\\', '/' and a
// drive's ':' on Windows.

// The folder of path: "." for a bare name, "/" for a file at the root.
std::string FolderOf(const std::string& path);
// The last part of path.
std::string NameOf(const std::string& path);
// name inside folder.
std::string InFolder(const std::string& folder, const std::string& name);
// The folder for temporary files: TMPDIR or /tmp; TEMP or "." on Windows.
std::string TempFolder();
// Makes folder with the parents it lacks, for the owner alone; true when it
// is a folder of this user's (not a link) that no one else may enter
// afterwards.  The user's own folders (rescued data, the copies of
// documents saved in place) are made by it.
bool MakeOwnFolder(const std::string& folder);
