#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <cstring>

#include "app/jizdopis_app.h"
#include "app/main_frame.h"
#include "doc/command_line.h"
#include "view/qt_pdf_command.h"
#include "view/qt_logbook_command.h"
#include "view/qt_report_command.h"

namespace {
// JIZDOPIS_SCREENSHOT=FILE: once the window is shown, save a picture of the
// whole screen to FILE and end (used to look at the program on a machine
// without a display).  JIZDOPIS_SCREENSHOT_DELAY_MS sets the wait (1500).
void ScheduleScreenshot()
{
    const char* path = std::getenv("JIZDOPIS_SCREENSHOT");
    if (!path || !*path)
        return;
    int delay = 1500;
    if (const char* d = std::getenv("JIZDOPIS_SCREENSHOT_DELAY_MS"))
        delay = std::atoi(d);
    const QString file = QString::fromLocal8Bit(path);
    QTimer::singleShot(delay, qApp, [file] {
        QScreen* screen = QGuiApplication::primaryScreen();
        const bool ok = screen && screen->grabWindow(0).save(file, "PNG");
        std::fprintf(stderr, ok ? "jizdopis: screenshot saved to %s\n" : "jizdopis: cannot save %s\n",
                     file.toLocal8Bit().constData());
        QCoreApplication::exit(ok ? 0 : 1);
    });
}
// What ended the program when something escaped an event handler.
std::string g_failure;

std::string FailureText(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
        return "nedostatek paměti, program byl ukončen";
    } catch (const std::exception& x) {
        return std::string("program byl ukončen chybou: ") + x.what();
    } catch (...) {
    }
    return "program byl ukončen neznámou chybou";
}

// An exception must not pass through Qt's event loop: the handler's failure
// ends every loop, and main reports it.
class CGuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            if (g_failure.empty())
                g_failure = FailureText(std::current_exception());
            QCoreApplication::exit(1);
        }
        return false;
    }
};

int Run(int argc, char** argv)
{
    const bool reportPdf = WantsReportPdfCommand(argc, argv);
    const bool logbookPdf = WantsLogbookPdfCommand(argc, argv);
    const bool pdf = WantsPdfCommand(argc, argv);
    if (!reportPdf && !logbookPdf && !pdf) {
        // Asked how to call the program or which version it is: the answer,
        // and no window (and no display) at all.
        std::vector<std::string> args(argv + 1, argv + argc);
        const CCommandLineInfo info = ParseCommandLine(args);
        if (info.action == CCommandLineInfo::ShowHelp) {
            std::fputs(CommandLineHelp(), stdout);
            return 0;
        }
        if (info.action == CCommandLineInfo::ShowVersion) {
            std::printf("jizdopis %s\n", JIZDOPIS_VERSION);
            return 0;
        }
    }
    if (reportPdf || logbookPdf || pdf) {
        // No window is shown: no display is needed either.  Windows' own
        // platform needs none and draws with the system's fonts; elsewhere
        // the offscreen one.
#ifndef _WIN32
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
        QGuiApplication gapp(argc, argv);
        std::vector<std::string> args;
        const QStringList all = QCoreApplication::arguments();
        for (int i = 1; i < all.size(); ++i)
            args.push_back(all[i].toStdString());
        if (logbookPdf)
            return RunLogbookPdfCommand(args);
        return reportPdf ? RunReportPdfCommand(args) : RunPdfCommand(args);
    }
    CGuardedApplication qapp(argc, argv);
    // Lets the desktop match the windows to the installed desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("cz.jizdopis.Jizdopis"));
    CJizdopisApp app;
    std::vector<std::string> args;
    const QStringList all = QCoreApplication::arguments();
    for (int i = 1; i < all.size(); ++i)
        args.push_back(all[i].toStdString());
    if (!app.InitInstance(args)) {
        app.ExitInstance();
        return app.ExitCode();
    }
    ScheduleScreenshot();
    const int rc = qapp.exec();
    app.ExitInstance();
    if (!g_failure.empty()) {
        std::fprintf(stderr, "jizdopis: %s\n", g_failure.c_str());
        return 1;
    }
    return rc;
}

} // namespace

// Whatever escapes ends the program with a message and status 1, never with
// an abort.
int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (...) {
        std::fprintf(stderr, "jizdopis: %s\n", FailureText(std::current_exception()).c_str());
    }
    return 1;
}
