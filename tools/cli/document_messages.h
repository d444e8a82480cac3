#pragma once
#include <string>

// What the tool says of a document that a save wrote in place.

// Why the document at path could not be read, and, when a save that wrote
// it in place was cut short, where the copy of its earlier content is.
void LoadError(const std::string& path, const std::string& message, const std::string& savedCopy);

// Told before a save writes the document at path in place: where its old
// content is kept meanwhile.
void WritingInPlace(const std::string& path, const std::string& copy);
