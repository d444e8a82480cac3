/*
 * Turns the print commands into a fixed run of steps: ask for the range, choose or check a
 * printer, then draw the car through PrintCar. CPrintService holds the one QPrinter that its jobs
 * share and asks the user only through IPrintUi, which CQtPrintUi answers with Qt dialogs. A
 * preview paints through the same PrintOn as a real job, and its Print button only leads back into
 * the print command. RunPdfSwitch stands apart: it takes its range from the switch and prints to a
 * file without any dialog or service.
 */
#include "view/qt_print_commands.h"

#include <cstdio>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>

#include "model/car.h"
#include "dialogs/qt_frame.h"
#include "view/qt_print_dlg.h"
#include "view/qt_print_job.h"
#include "view/pdf_switch.h"
#include "view/qt_print_surface.h"

namespace {

// The Print button of the preview's toolbar.
QAction* PreviewPrintAction(QPrintPreviewDialog& dlg)
{
    // The button is found by its visible text, so the text goes through Qt's own translation
    // context and still matches when Qt's translations are loaded.
    const QString text = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction* a : dlg.findChildren<QAction*>()) {
        if (a->text() == text)
            return a;
    }
    // Without a match the caller leaves the preview's toolbar as Qt made it.
    return nullptr;
}

// Each call builds its dialog on the stack and runs it modally, so nothing outlives the call but
// the settings written to the printer or the data. The parent is only pointed to, not owned.
class CQtPrintUi : public IPrintUi {
public:
    explicit CQtPrintUi(QWidget* parent) : m_parent(parent) {}

    bool RunRange(CPrintDlgData& data) override
    {
        CPrintDlg dlg(m_parent);
        return dlg.Run(data);
    }
    bool RunPrintDialog(QPrinter& printer) override
    {
        QPrintDialog dlg(&printer, m_parent);
        // The range is chosen in the range dialog; the printer dialog
        // offers no page range of its own.
        dlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dlg.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        dlg.setOption(QAbstractPrintDialog::PrintSelection, false);
        dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
        return dlg.exec() == QDialog::Accepted;
    }
    bool RunPageSetup(QPrinter& printer) override
    {
        QPageSetupDialog dlg(&printer, m_parent);
        return dlg.exec() == QDialog::Accepted;
    }
    bool RunPreview(QPrinter& printer, int& previewPages, const std::function<void(QPrinter&)>& paint,
                    const QString& title) override
    {
        QPrintPreviewDialog dlg(&printer, m_parent);
        if (!title.isEmpty())
            dlg.setWindowTitle(title);
        // Drawing thousands of pages takes a while: after half a second a
        // dialog tells which page is being drawn, and its "Storno" gives the
        // preview up.
        bool givenUp = false;
        // A QPointer turns null when the dialog is destroyed, which can happen while processEvents
        // runs below.
        QPointer<QProgressDialog> progress;
        QElapsedTimer clock;
        // Called before each page with its number, from 1; returning false makes the print surface
        // stop drawing. The time is looked at only here: with pages of 200 ms, page 3 comes at 400
        // ms and shows nothing, and page 4 at 600 ms brings up the dialog.
        auto watch = [&](int page) {
            if (!progress && clock.elapsed() >= 500) {
                // The range 0 to 0 gives a busy bar, as no page total is known here.
                progress = new QProgressDialog(QString(), QStringLiteral("Storno"), 0, 0, m_parent);
                progress->setObjectName(QStringLiteral("previewProgress"));
                progress->setWindowTitle(dlg.windowTitle());
                progress->setWindowModality(Qt::ApplicationModal);
                // The half second has been waited out by the clock already, so Qt's own delay is
                // switched off.
                progress->setMinimumDuration(0);
                progress->setAutoClose(false);
                progress->setAutoReset(false);
                progress->show();
            }
            if (progress) {
                progress->setLabelText(QStringLiteral("Připravuji náhled tisku: strana %1…").arg(page));
                // Drawing holds up the event loop, so events are handled here; without this the
                // dialog would not repaint and a click on "Storno" would go unnoticed.
                QCoreApplication::processEvents();
                // The pointer is tested again after the events: a progress dialog that has gone
                // counts as giving up, and the test also keeps wasCanceled from being called on
                // null.
                givenUp = givenUp || !progress || progress->wasCanceled();
            }
            return !givenUp;
        };
        QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&](QPrinter* p) {
            // The preview can ask for painting more than once, so each round gets its own half
            // second.
            clock.start();
            {
                // The surface picks up the watch when it is constructed inside paint, so the watch
                // has to be in place before that call. The block ends the watch before the
                // progress dialog is deleted.
                CQtPrintSurface::CWatchPages watching(watch);
                paint(*p);
            }
            // Null when the drawing was quick, and then delete does nothing. The reject that
            // follows is queued, so the preview closes after this handler has returned.
            delete progress;
            if (givenUp)
                QTimer::singleShot(0, &dlg, &QDialog::reject);
        });
        QPrintPreviewWidget* view = dlg.findChild<QPrintPreviewWidget*>();
        if (view) {
            view->setViewMode(previewPages == 2 ? QPrintPreviewWidget::FacingPagesView
                                                : QPrintPreviewWidget::SinglePageView);
        }
        // The preview's Print button closes the preview; the print command
        // then asks for the range and the printer again.
        bool print = false;
        if (QAction* action = PreviewPrintAction(dlg)) {
            // Takes away the dialog's own handler first; otherwise the button would also start
            // Qt's printing from within the preview.
            QObject::disconnect(action, &QAction::triggered, &dlg, nullptr);
            QObject::connect(action, &QAction::triggered, &dlg, [&dlg, &print] {
                print = true;
                dlg.accept();
            });
        }
        dlg.exec();
        // In any other view mode, such as the overview of all pages, previewPages keeps the value
        // it came with.
        if (view) {
            if (view->viewMode() == QPrintPreviewWidget::FacingPagesView)
                previewPages = 2;
            else if (view->viewMode() == QPrintPreviewWidget::SinglePageView)
                previewPages = 1;
        }
        return print;
    }
    void ShowError(const QString& message) override
    {
        QString title = QApplication::applicationDisplayName();
        if (title.isEmpty())
            title = QStringLiteral("Jizdopis");
        QMessageBox box(QMessageBox::Warning, title, message, QMessageBox::Ok, m_parent);
        PrepareMessageBox(box);
        box.exec();
    }

private:
    QWidget* m_parent;
};

} // namespace

std::unique_ptr<IPrintUi> CreateQtPrintUi(QWidget* parent) { return std::make_unique<CQtPrintUi>(parent); }

std::unique_ptr<IPrintService> CreatePrintService(QWidget* parent)
{
    return std::make_unique<CPrintService>(CreateQtPrintUi(parent));
}

// PreparePrinter sets the resolution to the surface's units and the margins once, here; later
// changes by the user in the dialogs are kept for the following jobs.
CPrintService::CPrintService(std::unique_ptr<IPrintUi> ui) :
    m_ui(std::move(ui)), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    CQtPrintSurface::PreparePrinter(*m_printer);
}

// Relies on car.m_count being up to date. When the dialog is cancelled or the range resolves to
// nothing, first and last stay untouched.
bool CPrintService::PreparePrinting(CCar& car, int& first, int& last)
{
    // The dialog opens with the same values every time.
    CPrintDlgData data = DefaultPrintDlgData();
    if (!m_ui->RunRange(data))
        return false;
    const std::optional<PrintRange> range = ResolvePrintRange(data, car.m_count);
    if (!range)
        return false;
    first = range->first;
    last = range->last;
    return true;
}

bool CPrintService::PrintOn(CCar& car, QPrinter& printer, int first, int last)
{
    // The printer keeps what the user set up (margins, paper); the surface
    // draws in 1/300 inch at whatever resolution it has.
    const PrintResult r = PrintCar(car, printer, PrintRange{first, last});
    // Only a refused job brings up a box. One with nothing to print returns false without a
    // message.
    if (r.status == PrintResult::Refused)
        m_ui->ShowError(QStringLiteral("Failed to start the print job."));
    return r.ok();
}

// A PDF target needs no printer in the system, just a file name, so it is decided before the
// system's printers are looked at.
bool CPrintService::CanPrintOn(const QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return !printer.outputFileName().isEmpty();
    return printer.isValid() && !QPrinterInfo::availablePrinterNames().isEmpty();
}

// The range is stored before the printer dialog opens, so it stays changed even if that dialog is
// cancelled. The printer is checked last because the dialog may have switched to another one or to
// a file.
void CPrintService::FilePrint(CCar& car, int& printFirst, int& printLast, bool direct)
{
    if (!PreparePrinting(car, printFirst, printLast))
        return;
    if (!direct && !m_ui->RunPrintDialog(*m_printer))
        return;
    if (!CanPrintOn(*m_printer)) {
        m_ui->ShowError(QStringLiteral("No printer is available."));
        return;
    }
    PrintOn(car, *m_printer, printFirst, printLast);
}

void CPrintService::FilePrintPreview(CCar& car, int& printFirst, int& printLast, int& previewPages)
{
    if (!PreparePrinting(car, printFirst, printLast))
        return;
    // The paint callback works on copies of the range, so each repaint of the preview draws the
    // same journeys.
    const int first = printFirst, last = printLast;
    const bool print = m_ui->RunPreview(*m_printer, previewPages,
                                        [this, &car, first, last](QPrinter& p) { PrintOn(car, p, first, last); });
    // FilePrint asks for the range afresh, so what is printed may differ from what was previewed.
    if (print)
        FilePrint(car, printFirst, printLast, false);
}

// With preview, paint may run several times on the preview's printer and once more on the chosen
// one, so it has to be repeatable. Leaving the preview without Print ends the command.
void CPrintService::PrintOrPreview(bool preview, int& previewPages, const QString& previewTitle,
                                   const std::function<void(QPrinter&)>& paint)
{
    if (preview && !m_ui->RunPreview(*m_printer, previewPages, paint, previewTitle))
        return;
    if (m_ui->RunPrintDialog(*m_printer))
        paint(*m_printer);
}

void CPrintService::FilePrintSetup() { m_ui->RunPageSetup(*m_printer); }

bool CPrintService::SelectPrinter(const QString& name)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull())
        return false;
    // An earlier job may have left the printer writing to a PDF file; the native format brings it
    // back to the system's printers before the name is set.
    m_printer->setOutputFormat(QPrinter::NativeFormat);
    m_printer->setPrinterName(name);
    // Reading the name back shows whether the printer took it.
    return m_printer->printerName() == name;
}

// The printer is settled before the range dialog opens, so the user is not asked for a range that
// cannot be printed. An empty name means the current printer.
bool CPrintService::PrintFromCommandLine(CCar& car, int& printFirst, int& printLast, const std::string& printer)
{
    if (!printer.empty()) {
        if (!SelectPrinter(QString::fromStdString(printer))) {
            m_ui->ShowError(QStringLiteral("The printer %1 is not available.").arg(QString::fromStdString(printer)));
            return false;
        }
    } else if (!CanPrintOn(*m_printer)) {
        m_ui->ShowError(QStringLiteral("No printer is available."));
        return false;
    }
    // No window has drawn the list yet, which would have counted it.
    car.Recount();
    if (!PreparePrinting(car, printFirst, printLast))
        return false;
    return PrintOn(car, *m_printer, printFirst, printLast);
}

int RunPdfSwitch(const PdfSwitch& sw, CCar& car)
{
    // ResolvePrintRange works from m_count, which must be counted first, as no view has done so.
    car.Recount();
    const std::optional<PrintRange> range = ResolvePrintRange(sw.range, car.m_count);
    if (!range) {
        std::fprintf(stderr, "jizdopis: the range holds no journeys, nothing printed\n");
        return 1;
    }
    const PrintResult r = PrintCarToPdf(car, *range, QString::fromStdString(sw.output));
    if (!r.ok()) {
        std::fprintf(stderr, "jizdopis: %s\n", r.error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

// The cast gives null both for a null viewService and for a service of another kind; either way
// own is used, created once and then kept. The reference lasts only as long as the service it came
// from.
CPrintService& PrintServiceOf(IPrintService* viewService, std::unique_ptr<CPrintService>& own, QWidget* window)
{
    if (auto* service = dynamic_cast<CPrintService*>(viewService))
        return *service;
    if (!own)
        own = std::make_unique<CPrintService>(CreateQtPrintUi(window));
    return *own;
}
