#pragma once
#include <functional>
#include <memory>
#include <QPrinter>
#include <QString>

#include "view/print_range.h"
#include "view/print_service.h"

class CCar;
class QWidget;

// The dialogs that printing asks the user through: Qt dialogs in the
// program, scripted answers in the tests.
class IPrintUi {
public:
    virtual ~IPrintUi() = default;
    // The print range dialog; true on OK with data validated.
    virtual bool RunRange(CPrintDlgData& data) = 0;
    // The printer dialog (printer, copies, or a PDF file); true on Print.
    virtual bool RunPrintDialog(QPrinter& printer) = 0;
    // The page set-up dialog of the printer setup command; true on OK.
    virtual bool RunPageSetup(QPrinter& printer) = 0;
    // Shows the preview of the printout that paint draws onto a printer,
    // previewPages pages at once (1 or 2; what the user chose comes back).
    // true when the user closed it with the preview's Print button, which
    // prints nothing itself: the print command runs again.  title: the
    // window's title (empty: the class library's, with the job's name).
    virtual bool RunPreview(QPrinter& printer, int& previewPages, const std::function<void(QPrinter&)>& paint,
                            const QString& title = QString()) = 0;
    // A failure, as a warning box.
    virtual void ShowError(const QString& message) = 0;
};

// The Qt dialogs, modal to the given window.
std::unique_ptr<IPrintUi> CreateQtPrintUi(QWidget* parent);

// The print commands of the view: print (with the printer dialog), print
// direct (the current printer, no dialog), print preview, printer setup and
// printing from the command line.  Every job first asks for the range; the
// printer's settings carry over from one job to the next.
class CPrintService : public IPrintService {
public:
    explicit CPrintService(std::unique_ptr<IPrintUi> ui);

    // The range dialog and its rules; stores the range in first and last.
    // False: nothing is to be printed.
    bool PreparePrinting(CCar& car, int& first, int& last);
    // Prints journeys first .. last onto the printer; reports a refused job.
    bool PrintOn(CCar& car, QPrinter& printer, int first, int last);
    // Whether the printer can take a job: a printer of the system that
    // exists, or a PDF file that is named.
    static bool CanPrintOn(const QPrinter& printer);
    // Selects the printer by name for the next jobs; false if there is none.
    bool SelectPrinter(const QString& name);

    // IPrintService
    void FilePrint(CCar& car, int& printFirst, int& printLast, bool direct) override;
    void FilePrintPreview(CCar& car, int& printFirst, int& printLast, int& previewPages) override;
    void FilePrintSetup() override;
    bool PrintFromCommandLine(CCar& car, int& printFirst, int& printLast, const std::string& printer) override;

    // A printout of a window's own (paint draws it onto a printer): with
    // preview, the preview first, whose Print button goes on to the printer
    // dialog; without, the printer dialog.  Then paint on the printer chosen.
    void PrintOrPreview(bool preview, int& previewPages, const QString& previewTitle,
                        const std::function<void(QPrinter&)>& paint);

    QPrinter& Printer() { return *m_printer; }
    IPrintUi& Ui() { return *m_ui; }

private:
    std::unique_ptr<IPrintUi> m_ui;
    std::unique_ptr<QPrinter> m_printer;
};

// The printer of a window with a printout of its own (the logbook, the
// summary): the view's (viewService), so that the printer chosen carries
// over between the printouts, or failing that the window's own, made in own
// at the first use.
CPrintService& PrintServiceOf(IPrintService* viewService, std::unique_ptr<CPrintService>& own, QWidget* window);

struct PdfSwitch;

// --pdf: the printout of the car into the PDF file, no window and no dialog.
// Returns the exit status; messages go to standard error.
int RunPdfSwitch(const PdfSwitch& sw, CCar& car);
