/*
 * Compares an output path with each input, then with that input's lock file and its rescue files,
 * and stops at the first match. The result carries the kind of clash and the input concerned, from
 * which OutputClashMessage builds the refusal.
 */
#include "fileio/output_check.h"

#include "fileio/document_lock.h"
#include "fileio/file_error.h"
#include "fileio/file_stamp.h"
#include "fileio/paths.h"
#include "fileio/rescue_file.h"
#include "fileio/safe_replace.h"

namespace {

// Where a name leads: the end of its link chain (which need not exist).
std::string Resolved(const std::string& path)
{
    std::string target, message;
    return ResolveSaveTarget(path, target, message) ? target : path;
}

} // namespace

bool SameTarget(const std::string& a, const std::string& b)
{
    const FileStamp sa = StampOfFile(a), sb = StampOfFile(b);
    // Once either name exists, identity decides: a name that exists and one that does not can't be
    // the same file.
    if (sa.exists || sb.exists)
        return sa.exists && sb.exists && sa.device == sb.device && sa.inode == sb.inode;
    const std::string ta = Resolved(a), tb = Resolved(b);
    // Neither file exists here, so the folders are compared. For "x/../new" and "new" the texts
    // "x/.." and "." differ, and SameFile settles it by the folders' identity.
    return NameOf(ta) == NameOf(tb) && (FolderOf(ta) == FolderOf(tb) || SameFile(FolderOf(ta), FolderOf(tb)));
}

SOutputClash CheckOutput(const std::string& output, const std::vector<std::string>& inputs)
{
    SOutputClash clash;
    for (const std::string& input : inputs) {
        clash.input = input;
        if (SameTarget(output, input)) {
            clash.kind = EOutputClash::Input;
            return clash;
        }
        if (SameTarget(output, LockFileOf(input))) {
            clash.kind = EOutputClash::LockFile;
            return clash;
        }
        if (IsRescueFileOf(output, input)) {
            clash.kind = EOutputClash::RescueFile;
            return clash;
        }
    }
    // A fresh result is returned because clash still holds the last input tried.
    return {};
}

std::string OutputClashMessage(const SOutputClash& clash, const std::string& what, const std::string& output)
{
    std::string is;
    switch (clash.kind) {
    case EOutputClash::None:
        return {};
    case EOutputClash::Input:
        is = "je to sám soubor " + clash.input;
        break;
    case EOutputClash::LockFile:
        is = "je to zámek dokumentu " + clash.input;
        break;
    case EOutputClash::RescueFile:
        is = "je to záchranný soubor dokumentu " + clash.input;
        break;
    }
    return what + " nelze zapsat do " + output + ": " + is + ". Zůstává, jak byl.";
}
