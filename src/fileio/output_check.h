#pragma once
#include <string>
#include <vector>

// The one check every output of a command makes before anything is read or
// written: an output never takes the place of a file the command reads (by
// whatever name: a symbolic link, a hard link, another spelling of the
// path), nor of a document's lock file or rescue file.

enum class EOutputClash {
    None,
    Input,      // the output is the input itself
    LockFile,   // the lock file of the input (a document)
    RescueFile, // a rescue file of the input (a document)
};

struct SOutputClash {
    EOutputClash kind = EOutputClash::None;
    std::string input; // the input it clashes with

    explicit operator bool() const { return kind != EOutputClash::None; }
};

SOutputClash CheckOutput(const std::string& output, const std::vector<std::string>& inputs);

// The refusal in the user's words: "<what> nelze zapsat do OUTPUT: je to
// ... INPUT. Zůstává, jak byl."
std::string OutputClashMessage(const SOutputClash& clash, const std::string& what, const std::string& output);

// Whether two names stand for the same file, or would once it is made: an
// existing file by its identity, a new one by its folder and name at the end
// of any link chain.
bool SameTarget(const std::string& a, const std::string& b);
