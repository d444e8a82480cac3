#pragma once
#include <string>
#include <vector>

// The copy of a document's content that a save which must write the document
// in place (its folder takes no new file) makes first.  The save removes it
// once the new content is on the disk; a save cut short by a crash or a kill
// leaves it, and the next open of the document offers it back.
//
// The copy is named after the document it belongs to:
//   NAME.HHHHHHHHHHHHHHHH.puvodni
// where NAME is the document's file name (its first 100 bytes) and the hex
// digits are the 64-bit FNV-1a hash of the document's resolved absolute path
// (symbolic links followed to the file itself).  It is kept in the user's
// own folder "$XDG_STATE_HOME/Jizdopis/puvodni" ($HOME/.local/state when
// XDG_STATE_HOME is not an absolute path; %LOCALAPPDATA%\Jizdopis\puvodni on
// Windows), or, when that cannot be made, in the temporary folder as
// "jizdopis-NAME.HHHHHHHHHHHHHHHH.puvodni".  The copy itself is the old
// content byte for byte, so that it is a document like any other.

// The copy's name inside its folder (without the temporary folder's prefix).
std::string InPlaceCopyName(const std::string& document);

// Where the copy of document may be, in the order a save tries them.
std::vector<std::string> InPlaceCopyPlaces(const std::string& document);

// The copy of document left by a save that did not finish, or empty: only a
// regular file (not a link) that belongs to the user running the program or
// to the document's owner.
std::string FindInPlaceCopy(const std::string& document);

// The user's folder for copies ("$XDG_STATE_HOME/Jizdopis/puvodni" ...).
std::string InPlaceCopyFolder();
