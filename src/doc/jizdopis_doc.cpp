#include "doc/jizdopis_doc.h"

#include <algorithm>

#include "dialogs/journey_dialogs.h"
#include "fileio/file_error.h"
#include "model/history.h"
#include "settings/history_settings.h"
#include "res/resource.h"
#include "res/strings.h"

namespace {

// Used when no window has given the document its dialogs: every dialog is
// cancelled.
class CNoDialogs : public IDialogRunner {
public:
    bool RunNewJourney(CNewJrnDlgData&) override { return false; }
    bool RunConfig(CConfigDlgData&) override { return false; }
    void RunInfo(const CInfoJourneyData&) override {}
};

std::string FileNameOf(const std::string& path)
{
#ifdef _WIN32
    // A Windows path separates with either slash (the shell hands over
    // backslashes, Qt's dialogs forward slashes).
    const auto slash = path.find_last_of("/\\");
#else
    const auto slash = path.find_last_of('/');
#endif
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

CJizdopisDoc::CJizdopisDoc(IDocumentFile& files) : m_files(files) {}

CJizdopisDoc::~CJizdopisDoc() = default;

void CJizdopisDoc::AddView(IDocView* view)
{
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CJizdopisDoc::RemoveView(IDocView* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

bool CJizdopisDoc::OnNewDocument()
{
    m_car = std::make_unique<CCar>();
    m_modified = false;
    m_stamp = FileStamp();
    SetPathName(std::string());
    return true;
}

std::string CJizdopisDoc::GetTitle() const
{
    return m_path.empty() ? std::string(kUntitled) : FileNameOf(m_path);
}

std::string CJizdopisDoc::GetWindowTitle() const
{
    return GetTitle() + " - " + kAppTitle;
}

void CJizdopisDoc::UpdateAllViews()
{
    for (IDocView* v : m_views)
        v->OnUpdate();
}

void CJizdopisDoc::InitialUpdateAllViews()
{
    for (IDocView* v : m_views)
        v->OnInitialUpdate();
}

void CJizdopisDoc::SetPathName(const std::string& path)
{
    m_path = path;
    if (m_host)
        m_host->TitleChanged();
}

void CJizdopisDoc::Tell(const std::string& text, IDocHost::Icon icon)
{
    if (m_host)
        m_host->ShowMessage(text, icon);
}

IDialogRunner* CJizdopisDoc::Dialogs()
{
    static CNoDialogs none;
    return m_dialogs ? m_dialogs : &none;
}

// --- files -------------------------------------------------------------------

bool CJizdopisDoc::SaveModified()
{
    if (!m_modified)
        return true;
    const IDocHost::Answer answer = m_host ? m_host->AskSaveChanges(GetTitle()) : IDocHost::Answer::Cancel;
    switch (answer) {
    case IDocHost::Answer::Yes: return FileSave();
    case IDocHost::Answer::No: return true;
    case IDocHost::Answer::Cancel: break;
    }
    return false;
}

bool CJizdopisDoc::FileNew()
{
    if (!SaveModified())
        return false;
    if (!OnNewDocument())
        return false;
    InitialUpdateAllViews();
    return true;
}

bool CJizdopisDoc::FileOpen()
{
    std::string path;
    if (!m_host || !m_host->ChooseOpenPath(path))
        return false;
    return OpenDocumentFile(path) == OpenResult::Opened;
}

CJizdopisDoc::OpenResult CJizdopisDoc::OpenDocumentFile(const std::string& path)
{
    if (!SaveModified())
        return OpenResult::Cancelled;
    if (!OnOpenDocument(path))
        return OpenResult::Failed;
    SetPathName(path);
    if (m_host)
        m_host->AddToRecentFiles(path);
    InitialUpdateAllViews();
    return OpenResult::Opened;
}

bool CJizdopisDoc::OnOpenDocument(const std::string& path)
{
    std::unique_ptr<CCar> car;
    const FileResult r = m_files.Load(path, car);
    switch (r.status) {
    case FileResult::Ok:
        // A file without bytes holds nothing to read: it opens as an empty car.
        m_car = car ? std::move(car) : std::make_unique<CCar>();
        m_modified = false;
        m_stamp = m_files.Stamp(path);
        // The journeys are read; what of the data after them was not is said.
        if (!r.notice.empty())
            Tell(r.notice, IDocHost::Icon::Warning);
        // A save that wrote the file in place was cut short after the
        // journeys: the content before it is offered all the same.
        if (!r.savedCopy.empty() && RestoreCopy(path, r.savedCopy))
            return true;
        NoteHistoryOnOpen(path);
        return true;
    case FileResult::ReadFailed:
        // What was shown is gone: start over as a new document.
        Tell(r.message, IDocHost::Icon::Warning);
        // A save that wrote the file in place was cut short: the content it
        // had before can be taken back from the copy the save left.
        if (!r.savedCopy.empty() && RestoreCopy(path, r.savedCopy))
            return true;
        OnNewDocument();
        InitialUpdateAllViews();
        return false;
    case FileResult::CannotOpen:
    case FileResult::WriteFailed:
        break;
    }
    Tell(r.message, IDocHost::Icon::Warning);
    return false;
}

bool CJizdopisDoc::RestoreCopy(const std::string& path, const std::string& copy)
{
    if (!m_host)
        return false;
    const std::string question = SavedCopyMessage(path, copy) +
                                 "\n\nChcete dokument otevřít z této kopie? Uložením ji pak vrátíte do souboru.";
    if (m_host->AskRestoreCopy(question) != IDocHost::Answer::Yes)
        return false;
    std::unique_ptr<CCar> car;
    const FileResult r = m_files.LoadCopy(copy, path, car);
    if (!r.ok() || !car) {
        Tell(r.ok() ? std::string(kMsgUnexpectedFormat) : r.message, IDocHost::Icon::Warning);
        return false;
    }
    m_car = std::move(car);
    // The file itself still holds what the cut save left: the document
    // differs from it until it is saved, and it is saved over it without the
    // question for a file changed since it was opened.
    m_modified = true;
    m_stamp = m_files.Stamp(path);
    NoteHistoryOnOpen(path);
    return true;
}

bool CJizdopisDoc::OnSaveDocument(const std::string& path)
{
    // Another program (or the command-line tool) may have written the file
    // since: its work is not lost without a question.  The check and the
    // save are made under the document's lock, the one the tool takes to add
    // journeys, so that nothing is written in between.
    FileStamp agreed; // a change the user chose to write over
    for (;;) {
        FileResult locked;
        // The lock may be held by the command-line tool for a while: the
        // window says so and lets the user give up the wait.
        bool waited = false;
        SLockWait wait;
        wait.waiting = [&] {
            waited = true;
            if (m_host)
                m_host->LockWaitStarted(WithPath("Čekám, až jiný program uvolní soubor %1…", path));
        };
        wait.cancelled = [&] { return m_host && m_host->LockWaitCancelled(); };
        std::unique_ptr<IFileLock> lock = m_files.Lock(path, locked, wait);
        if (waited && m_host)
            m_host->LockWaitEnded();
        if (!lock) {
            Tell(locked.message, IDocHost::Icon::Warning);
            return false;
        }
        if (path == m_path && m_stamp.exists) {
            const FileStamp now = m_files.Stamp(path);
            if (now.exists && now != m_stamp && now != agreed) {
                // Nobody waits for the lock while the user thinks; the file
                // is looked at again once it is taken again.
                lock.reset();
                const IDocHost::Answer answer =
                    m_host ? m_host->AskOverwriteChanged(GetTitle()) : IDocHost::Answer::No;
                if (answer != IDocHost::Answer::Yes)
                    return false;
                agreed = now;
                continue;
            }
        }
        // Written in place (the folder takes no new file): the user learns
        // where the old content waits before the writing begins.
        const FileResult r = m_files.Save(path, *m_car, [&](const std::string& copy) {
            if (m_host)
                m_host->ShowStatus(WritingInPlaceMessage(path, copy));
        });
        if (!r.ok()) {
            Tell(r.message, IDocHost::Icon::Warning);
            return false;
        }
        m_modified = false;
        m_stamp = m_files.Stamp(path); // still under the lock: no other write in between
        // The head too, before another writer of the document may save its
        // own and remember that.
        if (!m_car->m_history.Empty())
            RememberHead(path, m_car->m_history.Head());
        lock.reset();
        if (!r.notice.empty())
            Tell(r.notice, IDocHost::Icon::Information);
        return true;
    }
}

void CJizdopisDoc::NoteHistoryOnOpen(const std::string& path)
{
    CHistory& history = m_car->m_history;
    const std::optional<CDigest> remembered = RememberedHead(path);
    if (!history.Empty()) {
        // A file seen for the first time: its head is known from now on.
        if (!remembered)
            RememberHead(path, history.Head());
        return;
    }
    if (!remembered)
        return;
    history.lostHead = remembered;
    Tell(LostHistoryMessage(path), IDocHost::Icon::Warning);
}

bool CJizdopisDoc::DoSave(const std::string& path, bool replace)
{
    std::string name = path;
    if (name.empty()) {
        // The dialog starts at the document's file, or with its title.
        name = m_path.empty() ? GetTitle() : m_path;
        if (!m_host || !m_host->ChooseSavePath(name))
            return false;
    }
    if (!OnSaveDocument(name))
        return false;
    if (replace) {
        if (name != m_path)
            SetPathName(name);
        if (m_host)
            m_host->AddToRecentFiles(name);
    }
    return true;
}

bool CJizdopisDoc::FileSave()
{
    return DoSave(m_path, true);
}

bool CJizdopisDoc::FileSaveAs()
{
    return DoSave(std::string(), true);
}

// --- journey commands --------------------------------------------------------

void CJizdopisDoc::OnJourneyAdd()
{
    // Modified only when the car changed.
    std::string refusal;
    if (m_car->AddJourney(*Dialogs(), &refusal))
        SetModifiedFlag(true);
    if (!refusal.empty())
        Tell(refusal, IDocHost::Icon::Warning);
    UpdateAllViews();
}

void CJizdopisDoc::OnConfigure()
{
    std::string refusal;
    if (m_car->Configure(*Dialogs(), &refusal))
        SetModifiedFlag(true);
    if (!refusal.empty())
        Tell(refusal, IDocHost::Icon::Warning);
    UpdateAllViews();
}

void CJizdopisDoc::OnJourneyEdit()
{
    std::string refusal;
    if (m_car->EditJourney(*Dialogs(), &refusal))
        SetModifiedFlag(true);
    if (!refusal.empty())
        Tell(refusal, IDocHost::Icon::Warning);
    UpdateAllViews();
}

void CJizdopisDoc::OnJourneyDelete()
{
    std::string refusal;
    if (m_car->DeleteJourney(&refusal))
        SetModifiedFlag(true);
    if (!refusal.empty())
        Tell(refusal, IDocHost::Icon::Warning);
    UpdateAllViews();
}

namespace {

// After reopening the period that was closed up to day ("" when which one
// was unknown).
std::string ReopenedStatusText(const std::string& day)
{
    return (day.empty() ? std::string("Období je znovu otevřené")
                        : "Období do " + CzechDay(day) + " je znovu otevřené") +
           "; důvod je zapsán v historii změn.";
}

} // namespace

bool CJizdopisDoc::ClosePeriodTo(const std::string& day, std::string& message)
{
    if (!m_car)
        return false;
    const SClosingCheck closing = CheckClosing(*m_car, day);
    if (!::ClosePeriod(*m_car, day, message))
        return false;
    SetModifiedFlag(true);
    UpdateAllViews();
    if (m_host)
        m_host->ShowStatus(ClosedStatusText(closing, day));
    return true;
}

bool CJizdopisDoc::ReopenPeriod(const std::string& reason, std::string& message)
{
    if (!m_car)
        return false;
    const std::string day = m_car->m_history.ClosedDay();
    if (!::ReopenPeriod(*m_car, reason, message))
        return false;
    SetModifiedFlag(true);
    UpdateAllViews();
    if (m_host)
        m_host->ShowStatus(ReopenedStatusText(day));
    return true;
}

void CJizdopisDoc::OnPagePrev()
{
    m_car->PrevPage();
    UpdateAllViews();
}

void CJizdopisDoc::OnPageNext()
{
    m_car->NextPage();
    UpdateAllViews();
}

// --- routing -------------------------------------------------------------------

bool CJizdopisDoc::HandlesCommand(int id)
{
    switch (id) {
    case ID_JOURNEY_ADD:
    case ID_CONFIGURE:
    case ID_JOURNEY_EDIT:
    case ID_JOURNEY_DELETE:
    case ID_PAGE_PREV:
    case ID_PAGE_NEXT:
    case ID_DOWNLOAD:
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
        return true;
    default:
        return false;
    }
}

bool CJizdopisDoc::IsCommandEnabled(int id) const
{
    if (!m_car)
        return false;
    switch (id) {
    case ID_JOURNEY_EDIT:
    case ID_JOURNEY_DELETE: return m_car->CanEdit();
    case ID_PAGE_PREV: return m_car->CanPrevPage();
    case ID_PAGE_NEXT: return m_car->CanNextPage();
    default: return HandlesCommand(id);
    }
}

bool CJizdopisDoc::OnCommand(int id)
{
    if (!HandlesCommand(id) || !IsCommandEnabled(id))
        return false;
    switch (id) {
    case ID_JOURNEY_ADD: OnJourneyAdd(); break;
    case ID_CONFIGURE: OnConfigure(); break;
    case ID_JOURNEY_EDIT: OnJourneyEdit(); break;
    case ID_JOURNEY_DELETE: OnJourneyDelete(); break;
    case ID_PAGE_PREV: OnPagePrev(); break;
    case ID_PAGE_NEXT: OnPageNext(); break;
    case ID_DOWNLOAD: OnDownload(); break;
    case ID_FILE_SAVE: FileSave(); break;
    case ID_FILE_SAVE_AS: FileSaveAs(); break;
    default: return false;
    }
    return true;
}
