/*
 * Ties one document, its main window and the services both use into a running program. Start-up
 * builds the document on its file service, then the frame on the document, connects prompts,
 * dialogs, download and printing, and lets the command line decide whether the program goes on.
 * From then on the frame's commands come back by id through the two callbacks it was given. The
 * recent files and the preview page count are loaded once the frame exists and are written back
 * together.
 */
#include "app/jizdopis_app.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "app/about_dlg.h"
#include "doc/doc_file.h"
#include "doc/jizdopis_doc.h"
#include "app/main_frame.h"
#include "dialogs/qt_download_ui.h"
#include "dialogs/qt_dialogs.h"
#include "res/resource.h"
#include "settings/program_settings.h"
#include "view/qt_jizdopis_view.h"
#include "view/print_service.h"

CJizdopisApp::CJizdopisApp() = default;

CJizdopisApp::~CJizdopisApp()
{
    // The window goes before the document it shows.
    m_frame.reset();
    // Reset here because members left to themselves go in reverse order of declaration, which
    // would destroy m_downloadUi and m_dialogs while the document still holds pointers to them.
    m_doc.reset();
}

void CJizdopisApp::ConfigureSettings()
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(kSettingsKey));
    QCoreApplication::setApplicationName(QString::fromLatin1(kAppName));
    // The settings themselves go through the one settings file of the
    // program and the tool (settings/settings_file.h), not Qt's class.
}

void CJizdopisApp::LoadStdProfileSettings()
{
    m_recent.Set(RecentFilesSetting(static_cast<std::size_t>(m_recent.Size())));
    // The page count lives in the view, so without a frame only the recent files are loaded.
    if (m_frame) {
        m_frame->View()->m_previewPages = PreviewPagesSetting();
        m_frame->UpdateRecentFileMenu();
    }
}

void CJizdopisApp::SaveStdProfileSettings()
{
    // Through the settings file's one writer, which the tool shares.
    SaveProgramSettings(m_recent.Files(), static_cast<std::size_t>(m_recent.Size()),
                        m_frame ? std::optional<int>(m_frame->View()->m_previewPages) : std::nullopt);
}

int CJizdopisApp::PreviewPages() const
{
    return m_frame ? m_frame->View()->m_previewPages : 0;
}

void CJizdopisApp::SetDocumentFile(std::unique_ptr<IDocumentFile> files)
{
    m_files = std::move(files);
}

void CJizdopisApp::SetPrintService(std::unique_ptr<IPrintService> print)
{
    m_print = std::move(print);
}

void CJizdopisApp::SetDownloadUi(std::unique_ptr<IDownloadUi> ui)
{
    m_downloadUi = std::move(ui);
}

bool CJizdopisApp::InitInstance(const std::vector<std::string>& args)
{
    ConfigureSettings();

    // Files set beforehand are kept. The document is built on *m_files, so they must exist by the
    // next line and outlive it.
    if (!m_files)
        m_files = CreateDocumentFile();
    m_doc = std::make_unique<CJizdopisDoc>(*m_files);
    // The second callback captures this, so the application must outlive the frame.
    CMainFrame::AppCommands commands{[](int id) { return HandlesCommand(id); },
                                     [this](int id) { return OnCommand(id); }};
    m_frame = std::make_unique<CMainFrame>(*m_doc, m_recent, commands);
    m_frame->SetPromptDelegate(m_prompts);
    m_frame->recentFilesChanged = [this] { SaveStdProfileSettings(); };
    m_dialogs = CreateQtDialogRunner(m_frame.get());
    m_doc->SetDialogRunner(m_dialogs.get());
    if (!m_downloadUi) {
        auto ui = std::make_unique<CQtDownloadUi>(m_frame.get());
        ui->showStatus = [frame = m_frame.get()](const QString& text) { frame->ShowMessageText(text); };
        m_downloadUi = std::move(ui);
    }
    m_doc->SetDownloadUi(m_downloadUi.get());
    // The service moves to the view and m_print is empty afterwards; later users ask the view for
    // it.
    m_frame->View()->SetPrintService(m_print ? std::move(m_print) : CreatePrintService(m_frame.get()));
    LoadStdProfileSettings();

    // The frame starts at a generous default size; fitting the view to the
    // table then shrinks it.
    QSize size(1000, 800);
    // An available area of 1280 x 800 gives a bound of 1152 x 720, so the frame starts at 1000 x
    // 720.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    m_frame->resize(size);

    // Runs before show(), so a failed open or a command-line print ends the program without
    // showing the main window.
    if (!ProcessShellCommand(ParseCommandLine(args)))
        return false;

    m_frame->show();
    m_frame->View()->ResizeParentToFit();
    // Fits once more from the event loop, after the show. The view is the timer's context, so the
    // call is dropped if the view is gone by then.
    QTimer::singleShot(0, m_frame->View(), [view = m_frame->View()] { view->ResizeParentToFit(); });
    return true;
}

bool CJizdopisApp::ProcessShellCommand(const CCommandLineInfo& info)
{
    // A new document first, so that the view always finds a car.
    m_doc->OnNewDocument();
    m_frame->View()->OnInitialUpdate();
    m_frame->OnInitialUpdate();
    switch (info.action) {
    case CCommandLineInfo::FileNew:
        return true;
    case CCommandLineInfo::ShowHelp:
    case CCommandLineInfo::ShowVersion:
        return false; // answered by main before any window
    case CCommandLineInfo::FileOpen:
        if (m_doc->OpenDocumentFile(info.file) != CJizdopisDoc::OpenResult::Opened) {
            m_exitCode = 1;
            return false;
        }
        return true;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo: {
        if (m_doc->OpenDocumentFile(info.file) != CJizdopisDoc::OpenResult::Opened) {
            m_exitCode = 1;
            return false;
        }
        CJizdopisView* view = m_frame->View();
        // A view without a print service counts as not printed and gives exit code 1.
        const bool printed = view->PrintService() &&
                             view->PrintService()->PrintFromCommandLine(*m_doc->m_car, view->m_printFirst,
                                                                        view->m_printLast, info.printer);
        m_exitCode = printed ? 0 : 1;
        return false; // printing from the command line ends the program
    }
    }
    return true;
}

// Must name the same ids as OnCommand.
bool CJizdopisApp::HandlesCommand(int id)
{
    switch (id) {
    case ID_APP_ABOUT:
    case ID_FILE_NEW:
    case ID_FILE_OPEN:
    case ID_FILE_PRINT_SETUP:
    case ID_APP_EXIT:
        return true;
    default:
        return id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST;
    }
}

bool CJizdopisApp::OnCommand(int id)
{
    switch (id) {
    case ID_APP_ABOUT:
        OnAppAbout();
        return true;
    case ID_FILE_NEW:
        m_doc->FileNew();
        return true;
    case ID_FILE_OPEN:
        m_doc->FileOpen();
        return true;
    case ID_FILE_PRINT_SETUP:
        if (IPrintService* print = m_frame->View()->PrintService())
            print->FilePrintSetup();
        return true;
    case ID_APP_EXIT:
        m_frame->close();
        return true;
    default:
        if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST) {
            // The distance from the first id is the zero-based index: ID_FILE_MRU_FILE1 + 2 opens
            // the third file.
            OpenRecentFile(id - ID_FILE_MRU_FILE1);
            return true;
        }
        return false;
    }
}

void CJizdopisApp::OpenRecentFile(int index)
{
    const auto& files = m_recent.Files();
    if (index < 0 || index >= static_cast<int>(files.size()))
        return;
    // A copy, so the path stays valid even if the list changes during the open.
    const std::string path = files[static_cast<std::size_t>(index)];
    // Only Failed drops the entry; any other result keeps it.
    if (m_doc->OpenDocumentFile(path) == CJizdopisDoc::OpenResult::Failed) {
        // A file that cannot be opened any more leaves the list.
        m_recent.Remove(index);
        m_frame->UpdateRecentFileMenu();
        SaveStdProfileSettings();
    }
}

void CJizdopisApp::OnAppAbout()
{
    CAboutDlg dialog(m_frame.get());
    dialog.exec();
}

void CJizdopisApp::ExitInstance()
{
    SaveStdProfileSettings();
}
