#include "doc/jizdopis_doc.h"

#include <cstdio>

#include "model/history.h"
#include "settings/download_settings.h"
#include "model/trace.h"

namespace {
// The answers of a document that has no dialogs for the download.
class CNoDownloadUi : public IDownloadUi {
public:
    int ChoosePort(int&) override { return kClosed; }
    void Message(const std::string&) override {}
    bool AskRetry(const std::string&) override { return false; }
    void Progress(const SDownloadProgress&) override {}
    bool IsCancelled() override { return false; }
};
} // namespace

void CJizdopisDoc::OnDownload()
{
    // Which period is closed cannot be told while the history cannot be
    // read: nothing is changed, the unit keeps its journeys meanwhile.
    if (HistoryUnreadable(*m_car)) {
        Tell(UnreadableHistoryRefusal(), IDocHost::Icon::Warning);
        return;
    }
    if (!m_extract)
        m_extract = std::make_unique<CExtract>();
    CNoDownloadUi none;
    IDownloadUi& ui = m_downloadUi ? *m_downloadUi : none;
    m_extract->SetKeepDuplicates(KeepDuplicatesSetting());
    // The journeys filed are one entry of the history: how many, and a
    // digest of their keys.
    CFilingLog filing(*m_car);
    m_car->m_filing = &filing;
    m_extract->Download("COM1", m_car.get(), ui);
    m_car->m_filing = nullptr;
    filing.Record(*m_car);
    ui.Finished();
    // Journeys filed into the closed period stay (they are facts), but the
    // user is told which and that a book printed earlier no longer matches.
    const std::string closedWarning = ClosedFilingWarning(filing);
    const SDownloadReport& report = m_extract->GetLastReport();
    // What the unit sent is kept, so that a faulty download can be looked
    // into later (the last few downloads only).
    const std::vector<unsigned char> capture = m_extract->TakeCapture().Serialize();
    if (report.outcome != EDownloadOutcome::PortError) {
        std::string error;
        if (StoreCapture(capture, CapturesFolder(), kKeptCaptures, &error).empty())
            Trace("Capture not stored: " + error);
    }
    // Downloaded journeys exist nowhere else: Exit must ask to save them.
    if (m_extract->FiledAny())
        SetModifiedFlag(true);
    // The status line tells how many journeys were new and how many the
    // logbook held already.  A cancelled download has said what it kept;
    // the known ones are added to that when there were any.
    std::string counts = NewJourneysLine(report);
    if (report.outcome == EDownloadOutcome::Cancelled) {
        char kept[160];
        std::snprintf(kept, sizeof kept, msg::kCancelledKept, report.filed);
        const std::string known = report.keptDuplicates
                                       ? ", z toho již dříve v knize: " + std::to_string(report.already)
                                       : KnownJourneysPart(report);
        counts = report.already + report.removed > 0 ? kept + known : std::string();
    }
    if (m_host && !counts.empty())
        m_host->ShowStatus(counts);
    UpdateAllViews();
    if (m_host && !closedWarning.empty())
        m_host->ShowMessage(closedWarning, IDocHost::Icon::Warning);
}
