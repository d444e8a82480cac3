/*
 * Collects a purpose and a kind, each paired with a check box that decides whether it is applied.
 * Editing either value ticks its box through a signal, and the user can still untick it. After OK
 * the caller asks Purpose() and Kind(), which read the widgets directly.
 */
#include "dialogs/qt_set_selected_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CSetSelectedDlg::CSetSelectedDlg(int journeys, QAbstractItemModel* purposes, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SetSelectedDlg"));
    setWindowTitle(QStringLiteral("Nastavit vybraným"));
    m_purposeOn = new QCheckBox(QStringLiteral("&Účel jízdy:"), this);
    m_purpose = new QLineEdit(this);
    m_purpose->setAccessibleName(QStringLiteral("Účel jízdy"));
    m_purpose->setMaxLength(static_cast<int>(kMaxPurpose));
    auto* completer = new QCompleter(purposes, m_purpose);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // Matches anywhere in a stored purpose, not just at its start.
    completer->setFilterMode(Qt::MatchContains);
    m_purpose->setCompleter(completer);
    m_kindOn = new QCheckBox(QStringLiteral("&Druh jízdy:"), this);
    m_kind = new QComboBox(this);
    m_kind->setAccessibleName(QStringLiteral("Druh jízdy"));
    // The order must follow the values of JourneyKind, because Kind() casts the list index
    // straight to it.
    m_kind->addItems({QStringLiteral("nezařazená"), QStringLiteral("služební"), QStringLiteral("soukromá")});
    m_kind->setCurrentIndex(1);
    // textEdited comes only from the user's typing, so setting the text from code leaves the box
    // unticked.
    connect(m_purpose, &QLineEdit::textEdited, m_purposeOn, [this] { m_purposeOn->setChecked(true); });
    // activated also fires when the entry already shown is chosen again, so picking the
    // preselected "služební" ticks the box.
    connect(m_kind, &QComboBox::activated, m_kindOn, [this] { m_kindOn->setChecked(true); });

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Vybraných cest: %1").arg(journeys), this), 0, 0, 1, 2);
    form->addWidget(m_purposeOn, 1, 0);
    form->addWidget(m_purpose, 1, 1);
    form->addWidget(m_kindOn, 2, 0);
    form->addWidget(m_kind, 2, 1);
    auto* box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(box);
    // Wide enough for a purpose of some words.
    resize(std::max(460, m_purpose->fontMetrics().averageCharWidth() * 60), sizeHint().height());
    m_purpose->setFocus();
}

std::optional<std::string> CSetSelectedDlg::Purpose() const
{
    if (!m_purposeOn->isChecked())
        return std::nullopt;
    // A ticked box with a blank field gives an empty string, which is different from nullopt,
    // where the box is not ticked.
    return m_purpose->text().trimmed().toStdString();
}

std::optional<JourneyKind> CSetSelectedDlg::Kind() const
{
    if (!m_kindOn->isChecked())
        return std::nullopt;
    return static_cast<JourneyKind>(m_kind->currentIndex());
}
