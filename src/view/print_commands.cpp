/*
 * Drives the printing of a car's journeys from interactive commands, from a print switch and to a
 * PDF. The first two call PreparePrinting, which asks for the range and stores it, and then
 * PrintOn, which prints the stored range; PrintOn therefore relies on an earlier successful
 * PreparePrinting. Dialogs go through IPrintUi, whose Qt version is defined here. RunPdfSwitch
 * uses neither and takes its range from the parsed switch.
 */
#include "view/print_commands.h"

#include <cstdio>

#include <QApplication>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>

#include "model/car.h"
#include "view/print_dlg.h"
#include "view/print_job.h"
#include "view/print_switches.h"
#include "view/qt_print_surface.h"

namespace {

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
    void RunPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) override
    {
        QPrintPreviewDialog dlg(&printer, m_parent);
        // Capturing paint by reference holds because exec() blocks until the dialog closes, and
        // the connection ends with dlg. Qt can emit paintRequested more than once, for instance
        // when the page layout changes, so paint has to draw the whole printout each time.
        QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                         [&paint](QPrinter* p) { paint(*p); });
        dlg.exec();
    }
    void ShowError(const QString& message) override
    {
        QString title = QApplication::applicationDisplayName();
        if (title.isEmpty())
            title = QStringLiteral("Jizdopis");
        QMessageBox::warning(m_parent, title, message);
    }

private:
    QWidget* m_parent;
};

} // namespace

std::unique_ptr<IPrintUi> CreateQtPrintUi(QWidget* parent)
{
    return std::make_unique<CQtPrintUi>(parent);
}

CPrintCommands::CPrintCommands(std::function<CCar*()> car, std::unique_ptr<IPrintUi> ui)
    : m_car(std::move(car)), m_ui(std::move(ui)),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    CQtPrintSurface::PreparePrinter(*m_printer);
}

bool CPrintCommands::PreparePrinting()
{
    // The car is asked for anew on each use instead of being kept, and null means there is nothing
    // to print.
    CCar* car = m_car();
    if (car == nullptr)
        return false;
    // The dialog opens with the same values every time.
    CPrintDlgData data = DefaultPrintDlgData();
    if (!m_ui->RunRange(data))
        return false;
    // Without a usable range the stored one stays untouched: both bounds are written together,
    // after the dialog and this check have succeeded.
    const std::optional<PrintRange> range = ResolvePrintRange(data, car->m_count);
    if (!range)
        return false;
    m_printFirst = range->first;
    m_printLast = range->last;
    return true;
}

bool CPrintCommands::PrintOn(QPrinter& printer)
{
    CCar* car = m_car();
    if (car == nullptr)
        return false;
    // Between the constructor's preparation and this point the user may have been through the
    // print or page setup dialog, so the printer is prepared again for each job.
    CQtPrintSurface::PreparePrinter(printer);
    const PrintResult r = PrintCar(*car, printer, PrintRange{m_printFirst, m_printLast});
    // A refused job is reported to the user here; any other failure reaches the caller just as
    // false.
    if (r.status == PrintResult::Refused)
        m_ui->ShowError(QStringLiteral("Failed to start the print job."));
    return r.ok();
}

void CPrintCommands::OnFilePrint()
{
    if (!PreparePrinting())
        return;
    if (!m_ui->RunPrintDialog(*m_printer))
        return;
    PrintOn(*m_printer);
}

void CPrintCommands::OnFilePrintDirect()
{
    if (!PreparePrinting())
        return;
    PrintOn(*m_printer);
}

void CPrintCommands::OnFilePrintPreview()
{
    if (!PreparePrinting())
        return;
    // Each repaint prints the range stored above, so the range dialog is not shown again while the
    // preview is open.
    m_ui->RunPreview(*m_printer, [this](QPrinter& p) { PrintOn(p); });
}

void CPrintCommands::OnFilePrintSetup()
{
    m_ui->RunPageSetup(*m_printer);
}

bool CPrintCommands::SelectPrinter(const QString& name)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull())
        return false;
    m_printer->setOutputFormat(QPrinter::NativeFormat);
    m_printer->setPrinterName(name);
    // Reading the name back confirms that the printer object has taken it.
    return m_printer->printerName() == name;
}

int RunPrintSwitch(const PrintSwitches& sw, CPrintCommands& commands)
{
    if (sw.kind == PrintSwitches::PrintTo) {
        if (!commands.SelectPrinter(QString::fromStdString(sw.printer))) {
            commands.Ui().ShowError(
                QStringLiteral("The printer %1 is not available.").arg(QString::fromStdString(sw.printer)));
            return 1;
        }
    } else if (commands.Printer().outputFormat() == QPrinter::NativeFormat &&
               QPrinterInfo::defaultPrinter().isNull() &&
               QPrinterInfo::availablePrinterNames().isEmpty()) {
        // Reached with native output when there is neither a default printer nor any printer in
        // the list; PDF output skips this check because it needs no device.
        commands.Ui().ShowError(QStringLiteral("No printer is available."));
        return 1;
    }
    // A cancelled range dialog, a range without journeys and a missing car end with status 0, not
    // as failures.
    if (!commands.PreparePrinting())
        return 0;
    return commands.PrintOn(commands.Printer()) ? 0 : 1;
}

int RunPdfSwitch(const PrintSwitches& sw, CCar& car)
{
    // The range is resolved against m_count, so the recount has to come first.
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
