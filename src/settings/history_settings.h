#pragma once
#include <optional>
#include <string>

#include "model/sha256.h"

// The head digest of each document's history as this program last saved or
// opened it, in the program's settings file (settings/port_names.h):
//   [History]
//   <first 16 hex digits of the SHA-256 of the file's full path>=<head digest>
//
// A file is known by its full path with links resolved: a save replaces the
// file by a new one (model/document_file.h), so neither its inode nor its
// times outlive a save, while its name does.  When a file that had a history
// opens without one, a program that does not know the history wrote it.
std::optional<CDigest> RememberedHead(const std::string& documentPath);
// Remembers the head (or forgets the file when head is empty).
bool RememberHead(const std::string& documentPath, const std::optional<CDigest>& head, std::string* error = nullptr);

// What the user is told when a file that had a history opens without one.
std::string LostHistoryMessage(const std::string& documentPath);
