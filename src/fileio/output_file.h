#pragma once
#include <functional>
#include <string>

#include "fileio/byte_sink.h"
#include "fileio/safe_replace.h"

// An output file of a command: a character device or a FIFO is written
// directly (a FIFO that finds no reader within two seconds is an error);
// anything else as WriteFileAtomically.
SaveResult WriteOutputFile(const std::string& path, const std::function<void(IByteSink&)>& write);
