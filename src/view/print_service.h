#pragma once
#include <memory>
#include <string>

class CCar;
class QWidget;

// The printing commands of the list view: print, print without the printer
// dialog, print preview, printer setup, and printing from the command line.
// The view keeps the last chosen range (numbers of journeys from 1) and hands
// it in by reference, so that a print fills it and the next one sees it.
class IPrintService {
public:
    virtual ~IPrintService() = default;
    // 57607 (direct = false) and 57608 (direct = true).
    virtual void FilePrint(CCar& car, int& printFirst, int& printLast, bool direct) = 0;
    // 57609; previewPages is the number of pages shown at once (settings).
    virtual void FilePrintPreview(CCar& car, int& printFirst, int& printLast, int& previewPages) = 0;
    // 57606.
    virtual void FilePrintSetup() = 0;
    // The command line's print switches: print the document on the default
    // printer (printer empty) or on the named one.  false when nothing was
    // printed.
    virtual bool PrintFromCommandLine(CCar& car, int& printFirst, int& printLast, const std::string& printer) = 0;
};

// The printing of the program, with its dialogs modal to the given window.
std::unique_ptr<IPrintService> CreatePrintService(QWidget* parent);
