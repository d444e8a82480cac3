#pragma once
#include <QDialog>
#include <functional>
#include <vector>

#include "dialogs/options.h"

class QCheckBox;
class QComboBox;
class QPushButton;

// "Možnosti" (menu Auto): the device of each of COM1 .. COM4, chosen from the
// serial ports found now or typed in; whether a download also files the
// journeys the logbook already holds; and a button that opens the folder
// with the records of the last downloads.
class COptionsDlg : public QDialog {
    Q_OBJECT
public:
    COptionsDlg(const SOptions& options, const std::vector<SDetectedPort>& detected, QWidget* parent = nullptr);

    // The options as the dialog shows them now.
    SOptions Options() const;
    QComboBox* PortBox(int index) const;
    QCheckBox* KeepDuplicatesBox() const { return m_keep; }
    QPushButton* CapturesButton() const { return m_captures; }

    // Opens a folder in the file manager; false when none could open it.
    // Tests replace it.
    std::function<bool(const QString& folder)> openFolder;
    QString capturesFolder;
    // Tells where the folder is when it could not be opened: a message
    // with the path, which can be selected and copied.  Tests replace it.
    std::function<void(const QString& text)> showFolderMessage;

public slots:
    void accept() override;

private:
    std::vector<QComboBox*> m_ports;
    QCheckBox* m_keep = nullptr;
    QPushButton* m_captures = nullptr;
};

// The message when the records' folder could not be opened: where it is.
QString FolderNotOpenedText(const QString& folder);

// Loads the options, shows the dialog and saves them on OK (a failure to
// save is shown).  true when saved.
bool RunOptionsDialog(QWidget* parent);
