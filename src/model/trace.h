#pragma once
#include <functional>
#include <string_view>

// The diagnostic trace: plain lines such as "VKLADAM DO SEZNAMU".  By default
// the lines go nowhere; tests install a sink to read them, and setting the
// environment variable JIZDOPIS_TRACE=1 sends them to standard error.
using TraceSink = std::function<void(std::string_view)>;

void Trace(std::string_view line);
// Installs a sink and returns the previous one.  An empty sink silences.
TraceSink SetTraceSink(TraceSink sink);
