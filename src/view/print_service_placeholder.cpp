/*
 * Answers every print command with a refusal: the window's commands show a message box, while the
 * command line call writes to standard error and returns false. The range references are never
 * written, so the caller's values stay as they were.
 */
#include <QMessageBox>
#include <QWidget>
#include <cstdio>

#include "view/print_service.h"

namespace {
// Until printing is built: every print command says that it is not there.
class CNoPrinting : public IPrintService {
public:
    explicit CNoPrinting(QWidget* parent) : m_parent(parent) {}
    void FilePrint(CCar&, int&, int&, bool) override { Tell(); }
    void FilePrintPreview(CCar&, int&, int&, int&) override { Tell(); }
    void FilePrintSetup() override { Tell(); }
    bool PrintFromCommandLine(CCar&, int&, int&, const std::string&) override
    {
        std::fputs("jizdopis: printing is not available in this build\n", stderr);
        return false;
    }

private:
    void Tell() { QMessageBox::information(m_parent, QStringLiteral("Jizdopis"), QStringLiteral("Printing is not available.")); }
    // Not owned; it must still exist whenever Tell shows its box.
    QWidget* m_parent;
};
} // namespace

std::unique_ptr<IPrintService> CreatePrintService(QWidget* parent)
{
    return std::make_unique<CNoPrinting>(parent);
}
