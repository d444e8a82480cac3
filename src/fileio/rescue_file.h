#pragma once
#include <functional>
#include <string>

#include "fileio/byte_sink.h"

// Writes what could not be saved at path into a new file beside it
// ("PATH.rescue-YYYYMMDD-HHMMSS", "-1", "-2" ... when taken), or in the
// temporary folder when that fails.  The name of the file written, or empty.
std::string WriteRescueFile(const std::string& path, const std::function<void(IByteSink&)>& write);

// Whether path names a rescue file of document (beside it or in the
// temporary folder).
bool IsRescueFileOf(const std::string& path, const std::string& document);
