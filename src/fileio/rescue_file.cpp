/*
 * Finds a free name for rescued data, writes it there and recognises such names later.
 * WriteRescueFile lists the bases, first beside the document and then in the user's rescue folder,
 * and WriteNewRescueFile tries numbered names at each until one write succeeds. PlannedRescueFile
 * only looks and reserves nothing, so the name finally used can differ.
 */
#include "fileio/rescue_file.h"

#include <cerrno>
#include <vector>
#include <ctime>

#include "fileio/file_stamp.h"
#include "fileio/inplace_copy.h"
#include "fileio/paths.h"
#include "fileio/safe_replace.h"

namespace {

// The name of try n (0, 1, 2 ...) at base: base, base-1, base-2 ...
std::string Candidate(const std::string& base, int n) { return n == 0 ? base : base + "-" + std::to_string(n); }
constexpr int kCandidates = 100;

} // namespace

std::string RescueFolder()
{
    const std::string copies = InPlaceCopyFolder(); // .../Jizdopis/puvodni
    if (copies.empty())
        return {};
    // The rescue folder is a sibling of the one for copies, hence the step up through FolderOf.
    return InFolder(FolderOf(copies), "zachrana");
}

std::string WriteNewRescueFile(const std::vector<std::string>& bases, const std::function<void(IByteSink&)>& write)
{
    const std::string own = RescueFolder();
    for (const std::string& base : bases) {
        // Only a base directly in the rescue folder has its folder made. If that fails, the base
        // is skipped.
        if (!own.empty() && FolderOf(base) == own && !MakeOwnFolder(own))
            continue;
        for (int n = 0; n < kCandidates; ++n) {
            const std::string name = Candidate(base, n);
            // Creating the empty file claims the name, and WriteFileAtomically then replaces that
            // file with the content.
            const int err = CreateNewFile(name);
            if (err == EEXIST)
                continue;
            // Only a taken name is worth another number. Other errors would most likely meet the
            // next number too, so the next base gets its turn.
            if (err != 0)
                break;
            if (WriteFileAtomically(name, write).Ok())
                return name;
            // Removes the claimed file, so that a failed write leaves no empty rescue file behind.
            RemoveFile(name);
            break;
        }
    }
    return {};
}

std::string RescueBase(const std::string& path, const std::string& kind)
{
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    ::localtime_s(&tm, &now);
#else
    ::localtime_r(&now, &tm);
#endif
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    return path + kind + stamp;
}

std::string PlannedRescueFile(const std::string& path, const std::string& kind)
{
    const std::string base = RescueBase(path, kind);
    for (int n = 0; n < kCandidates; ++n) {
        if (!StampOfFile(Candidate(base, n)).exists)
            return Candidate(base, n);
    }
    // With all hundred names taken, the plain base is returned although it exists.
    return base;
}

std::string WriteRescueFile(const std::string& path, const std::function<void(IByteSink&)>& write,
                            const std::string& kind, const std::string& first)
{
    std::vector<std::string> bases = {first.empty() ? RescueBase(path, kind) : first};
    if (const std::string own = RescueFolder(); !own.empty())
        bases.push_back(RescueBase(InFolder(own, NameOf(path)), kind));
    return WriteNewRescueFile(bases, write);
}

bool IsRescueFileOf(const std::string& path, const std::string& document)
{
    std::string target, message;
    if (!ResolveSaveTarget(path, target, message))
        target = path;
    std::string resolved;
    if (!ResolveSaveTarget(document, resolved, message))
        resolved = document;
    const std::string folder = FolderOf(target);
    // A document opened through a link may have rescue files named after the link or after the
    // file it leads to, so both are tried.
    for (const std::string& doc : {document, resolved}) {
        const std::string prefix = NameOf(doc) + ".rescue-";
        // For "a.txt" the name must begin with "a.txt.rescue-"; whatever follows is not checked.
        if (NameOf(target).compare(0, prefix.size(), prefix) != 0)
            continue;
        // Equal text is enough for a match even when the folder does not exist, where SameFile
        // would say no.
        if (folder == FolderOf(doc) || SameFile(folder, FolderOf(doc)) || SameFile(folder, TempFolder()) ||
            (!RescueFolder().empty() && SameFile(folder, RescueFolder())))
            return true;
    }
    return false;
}
