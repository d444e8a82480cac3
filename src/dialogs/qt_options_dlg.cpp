/*
 * Builds the options dialog in code and moves its values between SOptions and the widgets.
 * RunOptionsDialog loads the stored options and the detected ports and hands both to the
 * constructor, which fills the widgets. On OK, accept() reads them back through Options() and
 * keeps the dialog open while a port is bad. RunOptionsDialog then calls Options() again and saves
 * the result. The position in m_ports is the port index throughout, in the options as well as in
 * the check.
 */
#include "dialogs/qt_options_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "dialogs/qt_frame.h"
#include "settings/download_settings.h"

namespace {
QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }
} // namespace

QString FolderNotOpenedText(const QString& folder)
{
    return QStringLiteral("Složku se záznamy nahrávání se nepodařilo otevřít ve správci souborů.\n\n"
                          "Záznamy najdete ve složce:\n%1")
        .arg(QDir::toNativeSeparators(folder));
}

COptionsDlg::COptionsDlg(const SOptions& options, const std::vector<SDetectedPort>& detected, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Možnosti"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The folder and the two callbacks are public members read at the moment of the click, so a
    // value put in after construction takes effect.
    capturesFolder = Q(CapturesFolder());
    openFolder = [](const QString& folder) {
        // The folder may not exist yet, and a file manager cannot open a missing one, so it is
        // made first.
        QDir().mkpath(folder);
        return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
    showFolderMessage = [this](const QString& text) {
        QMessageBox box(QMessageBox::Information, windowTitle(), QString(), QMessageBox::Ok, this);
        SetMessageText(box, text);
        box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        PrepareMessageBox(box);
        box.exec();
    };

    auto* top = new QVBoxLayout(this);

    auto* portGroup = new QGroupBox(QStringLiteral("Sériové porty"), this);
    auto* portLayout = new QVBoxLayout(portGroup);
    auto* hint = new QLabel(QStringLiteral("Zvolte zařízení, na kterém je připojen Stopovník, nebo napište jeho cestu."),
                            portGroup);
    hint->setWordWrap(true);
    portLayout->addWidget(hint);
    auto* form = new QFormLayout();
    // The order of creation matters: i = 0 becomes "COM1" and m_ports[0], and Options() writes it
    // back to ports[0]. The options passed in must hold at least four ports.
    for (int i = 0; i < 4; ++i) {
        auto* box = new QComboBox(portGroup);
        box->setObjectName(QStringLiteral("COM%1").arg(i + 1));
        box->setEditable(true);
        // Without this, Enter in the edit field would add the typed text to the list as an entry
        // with no path behind it.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMinimumContentsLength(40);
        // Keeps a long device label from widening the whole dialog.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        const std::string& current = options.ports[static_cast<std::size_t>(i)];
        for (const SPortChoice& c : PortChoices(detected, current))
            box->addItem(Q(c.label), Q(c.path));
        // Entries are found by path, not by label. A path missing from the list gives -1, which
        // selects nothing, and the path is then put in as typed text.
        box->setCurrentIndex(box->findData(Q(current)));
        if (box->currentIndex() < 0)
            box->setEditText(Q(current));
        form->addRow(QStringLiteral("COM&%1:").arg(i + 1), box);
        m_ports.push_back(box);
    }
    portLayout->addLayout(form);
    if (detected.empty()) {
        auto* none = new QLabel(QStringLiteral("Žádný sériový port nebyl nalezen."), portGroup);
        none->setObjectName(QStringLiteral("noPorts"));
        portLayout->addWidget(none);
    }
    top->addWidget(portGroup);

    auto* downloadGroup = new QGroupBox(QStringLiteral("Nahrávání"), this);
    auto* downloadLayout = new QVBoxLayout(downloadGroup);
    m_keep = new QCheckBox(QStringLiteral("Nahrát i cesty, které už kniha jízd obsahuje"), downloadGroup);
    m_keep->setObjectName(QStringLiteral("keepDuplicates"));
    m_keep->setChecked(options.keepDuplicates);
    downloadLayout->addWidget(m_keep);
    m_captures = new QPushButton(QStringLiteral("Otevřít složku se záznamy nahrávání"), downloadGroup);
    m_captures->setObjectName(QStringLiteral("captures"));
    // Keeps Enter on the OK button even while this button has the focus.
    m_captures->setAutoDefault(false);
    connect(m_captures, &QPushButton::clicked, this, [this] {
        if (openFolder && !openFolder(capturesFolder) && showFolderMessage)
            showFolderMessage(FolderNotOpenedText(capturesFolder));
    });
    auto* row = new QHBoxLayout();
    row->addWidget(m_captures);
    row->addStretch(1);
    downloadLayout->addLayout(row);
    // Where the records are, also when no file manager opens the folder:
    // the path can be selected and copied.
    auto* where = new QLabel(QDir::toNativeSeparators(capturesFolder), downloadGroup);
    where->setObjectName(QStringLiteral("capturesFolder"));
    where->setTextFormat(Qt::PlainText);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    where->setAccessibleName(QStringLiteral("Složka se záznamy nahrávání"));
    downloadLayout->addWidget(where);
    top->addWidget(downloadGroup);

    // Buttons without pictures, "Storno" as Czech programs call it.
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Storno"), this);
    ok->setDefault(true);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &COptionsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &COptionsDlg::reject);
    top->addWidget(buttons);
}

QComboBox* COptionsDlg::PortBox(int index) const
{
    // An index outside the list gives null, so callers can probe without knowing the count.
    return index >= 0 && index < static_cast<int>(m_ports.size()) ? m_ports[static_cast<std::size_t>(index)] : nullptr;
}

SOptions COptionsDlg::Options() const
{
    SOptions o;
    for (std::size_t i = 0; i < m_ports.size() && i < o.ports.size(); ++i) {
        const QComboBox* box = m_ports[i];
        const QString text = box->currentText().trimmed();
        // In an editable box the index stays on the last chosen entry while the user types over
        // it. Only when the text still equals that entry's label does its path count; otherwise
        // the typed text is taken, so " /dev/ttyS0 " gives "/dev/ttyS0".
        const int index = box->currentIndex();
        // A chosen list entry stands for its path; anything else was typed.
        if (index >= 0 && box->itemText(index) == box->currentText())
            o.ports[i] = box->itemData(index).toString().toStdString();
        else
            o.ports[i] = text.toStdString();
    }
    o.keepDuplicates = m_keep->isChecked();
    return o;
}

void COptionsDlg::accept()
{
    std::string message;
    // A negative result means that no port was refused. Otherwise it is the index of the box to
    // correct, which gets the focus with its text selected, ready to be typed over.
    const int bad = FindBadPort(Options(), &message);
    if (bad >= 0) {
        QMessageBox::warning(this, windowTitle(), Q(message));
        m_ports[static_cast<std::size_t>(bad)]->setFocus();
        m_ports[static_cast<std::size_t>(bad)]->lineEdit()->selectAll();
        return;
    }
    QDialog::accept();
}

bool RunOptionsDialog(QWidget* parent)
{
    COptionsDlg dlg(LoadOptions(), DetectSerialPorts(), parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    std::string error;
    // The dialog has already closed here, so the warning belongs to the parent. A failed save
    // returns false just as Storno does, and the dialog is not shown again.
    if (!SaveOptions(dlg.Options(), &error)) {
        QMessageBox::warning(parent, dlg.windowTitle(), Q(error));
        return false;
    }
    return true;
}
