/*
 * Asks for a file name, then makes the text and writes it. The text() callback runs only after a
 * name is chosen, so cancelling costs no work.
 */
#include "dialogs/qt_save_text.h"

#include <QFileDialog>
#include <QMessageBox>

#include "dialogs/qt_busy_cursor.h"
#include "model/document_file.h"

QString SaveTextAs(QWidget* parent, const QString& title, const QString& typeName, const QString& suffix,
                   const QString& suggested, const std::function<std::string()>& text, const QString& warningTitle)
{
    QFileDialog dialog(parent, title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({typeName + QStringLiteral(" (*.") + suffix + QStringLiteral(")"),
                           QStringLiteral("Všechny soubory (*)")});
    // A name typed without an extension gets this one: "cesty" with the suffix "csv" becomes
    // "cesty.csv".
    dialog.setDefaultSuffix(suffix);
    dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const std::string path = dialog.selectedFiles().front().toStdString();
    SaveResult r;
    {
        // The inner block ends the busy state before a warning can wait for the user.
        CBusyCursor busy;
        const std::string bytes = text();
        r = WriteFileAtomically(path, [&bytes](IArchiveSink& sink) { sink.Write(bytes.data(), bytes.size()); });
    }
    if (!r.Ok()) {
        QMessageBox::warning(parent, warningTitle, QString::fromStdString(r.message));
        return QString();
    }
    // Reached only after a successful write, so a non-empty result means the file is there.
    return QString::fromStdString(path);
}
