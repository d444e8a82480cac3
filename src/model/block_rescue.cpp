#include "model/document_block.h"

#include "model/car.h"
#include "fileio/file_stamp.h"
#include "fileio/paths.h"
#include "fileio/rescue_file.h"

// --- telling the user and keeping the unread bytes -----------------------------

std::string BlockDamageMessage(const CBlockDamage& damage, const std::string& path, bool mentionRescue)
{
    if (!damage.Any())
        return {};
    std::string out = "Část dat uložených za jízdami v souboru " + path + " nešlo přečíst:\n";
    for (const std::string& p : damage.problems)
        out += "  – " + p + "\n";
    if (damage.moreProblems > 0)
        out += "  – a další problémy: " + std::to_string(damage.moreProblems) + "\n";
    out += "Auto a jeho jízdy se přečetly celé.";
    if (mentionRescue && !damage.plannedRescue.empty())
        out += " Než se do souboru poprvé uloží, nepřečtená data se odloží do souboru " + damage.plannedRescue + ".";
    return out;
}

namespace {

// Rescued blocks are "DOCUMENT.rescue-block-YYYYMMDD-HHMMSS".
const char kRescueBlockKind[] = ".rescue-block-";

} // namespace

std::string RescueFileName(const std::string& documentPath)
{
    return PlannedRescueFile(documentPath, kRescueBlockKind);
}

bool RescueUnreadBlock(const std::string& path, const CCar& car, std::string& message, std::string& notice)
{
    const CBlockDamage& d = car.m_block.damage;
    if (d.unread.empty() || !d.rescuedTo.empty() || d.source.empty())
        return true;
    if (path != d.source && !SameFile(path, d.source))
        return true; // the file with the block stays as it is
    // Each name is taken exclusively: a file or link planted at it is never
    // written through.  When the document's folder takes no new file, the
    // user's own rescue folder (not the shared temporary one).
    const std::string name = WriteRescueFile(
        path, [&d](IByteSink& sink) { sink.Write(d.unread.data(), d.unread.size()); }, kRescueBlockKind,
        d.plannedRescue);
    if (name.empty()) {
        message = "Dokument se neuložil: data za jízdami, která nešlo přečíst, se nepodařilo odložit do "
                  "záložního souboru ani do složky " +
                  RescueFolder() + ".";
        return false;
    }
    d.rescuedTo = name;
    notice = "Data za jízdami, která nešlo přečíst, jsou odložena v souboru " + name + ".";
    return true;
}
