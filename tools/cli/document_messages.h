#pragma once
#include <string>

// What the tool says of a document that a save wrote in place.

// Why the document at path could not be read, and, when a save that wrote
// it in place was cut short, where the copy of its earlier content is.
void LoadError(const std::string& path, const std::string& message, const std::string& savedCopy);

// Told before a save writes the document at path in place: where its old
// content is kept meanwhile.
void WritingInPlace(const std::string& path, const std::string& copy);

// A document that read but has a copy of its earlier content beside it (a
// save that wrote it in place was cut short): where the copy is and the two
// commands that settle it.
void NoteSavedCopy(const std::string& path, const std::string& savedCopy);
// The same as the reason a change is refused while the copy is there.
std::string SavedCopyRefusal(const std::string& path, const std::string& savedCopy);
