#pragma once
#include <functional>
#include <memory>
#include <QPrinter>
#include <QString>

#include "view/print_range.h"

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
    // Shows the preview of the printout that paint draws onto a printer.
    virtual void RunPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) = 0;
    // A failure, as a warning box.
    virtual void ShowError(const QString& message) = 0;
};

// The Qt dialogs, modal to the given window.
std::unique_ptr<IPrintUi> CreateQtPrintUi(QWidget* parent);

// The print commands of the view: print (with the printer dialog), print
// direct (the current printer, no dialog), print preview and printer setup.
// Each job first asks for the range; the printer's settings carry over from
// one job to the next.
class CPrintCommands {
public:
    // car gives the document's car at the moment of the command.
    CPrintCommands(std::function<CCar*()> car, std::unique_ptr<IPrintUi> ui);

    // The range dialog and its rules; stores the range.  False: nothing to print.
    bool PreparePrinting();
    // Prints the stored range onto the printer; reports a refused job.
    bool PrintOn(QPrinter& printer);

    void OnFilePrint();         // with the printer dialog
    void OnFilePrintDirect();   // on the current printer
    void OnFilePrintPreview();
    void OnFilePrintSetup();
    // Selects the printer by name for the next jobs; false if there is none.
    bool SelectPrinter(const QString& name);

    QPrinter& Printer() { return *m_printer; }
    IPrintUi& Ui() { return *m_ui; }
    int m_printFirst = 0;
    int m_printLast = 0;

private:
    std::function<CCar*()> m_car;
    std::unique_ptr<IPrintUi> m_ui;
    std::unique_ptr<QPrinter> m_printer;
};

struct PrintSwitches;

// -p and -pt: the range dialog, then the job on the default or the named
// printer.  Returns the exit status of the program (0 printed or cancelled,
// 1 failed); failures are shown through the commands' dialogs.
int RunPrintSwitch(const PrintSwitches& sw, CPrintCommands& commands);

// --pdf: the printout of the car into the PDF file, no window and no dialog.
// Returns the exit status; messages go to standard error.
int RunPdfSwitch(const PrintSwitches& sw, CCar& car);
