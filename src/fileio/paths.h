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
