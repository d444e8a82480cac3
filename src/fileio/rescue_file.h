#pragma once
#include <functional>
#include <string>
#include <vector>

#include "fileio/byte_sink.h"

// The one way rescued data is written.  What could not be saved at path (or
// what of it could not be read) goes into a new file beside it
// (first, or "PATH<kind>YYYYMMDD-HHMMSS" with "-1", "-2" ... when taken), or
// in the user's own rescue folder (RescueFolder) when that fails.  The name
// of the file written, or empty.
std::string WriteRescueFile(const std::string& path, const std::function<void(IByteSink&)>& write,
                            const std::string& kind = ".rescue-", const std::string& first = {});
// "PATH<kind>YYYYMMDD-HHMMSS" at the local time now.
std::string RescueBase(const std::string& path, const std::string& kind);
// The name WriteRescueFile would take first now, to tell the user before it
// writes: the first of the names it tries that no file has.  The write
// itself takes its name exclusively all the same.
std::string PlannedRescueFile(const std::string& path, const std::string& kind);

// Writes into a new file named base, or base-1, base-2 ... when taken, for
// each base in turn: the name is taken exclusively (O_EXCL|O_NOFOLLOW, mode
// 0600), so that a file or link someone planted there is never written
// through.  A base in RescueFolder() makes that folder first.  The name of
// the file written, or empty.
std::string WriteNewRescueFile(const std::vector<std::string>& bases,
                               const std::function<void(IByteSink&)>& write);

// The user's own folder for rescued data, made for the owner alone when it
// is first used: "$XDG_STATE_HOME/Jizdopis/zachrana" (~/.local/state/...;
// %LOCALAPPDATA%\Jizdopis\zachrana on Windows); empty when there is no home.
std::string RescueFolder();

// Whether path names a rescue file of document (beside it, in the rescue
// folder or in the temporary folder).
bool IsRescueFileOf(const std::string& path, const std::string& document);
