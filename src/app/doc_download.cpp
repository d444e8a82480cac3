#include "app/jizdopis_doc.h"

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
    if (!m_extract)
        m_extract = std::make_unique<CExtract>();
    CNoDownloadUi none;
    IDownloadUi& ui = m_downloadUi ? *m_downloadUi : none;
    m_extract->Download("COM1", m_car.get(), ui);
    ui.Finished();
    // Downloaded journeys exist nowhere else: Exit must ask to save them.
    if (m_extract->FiledAny())
        SetModifiedFlag(true);
    UpdateAllViews();
}
