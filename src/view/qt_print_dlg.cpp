/*
 * Builds the range dialog in code and carries its values between CPrintDlgData and the controls.
 * Run loads the caller's data into m_data and the controls and shows the dialog; TakeBack has Save
 * write the controls back into m_data, and Run hands that to the caller only when the dialog was
 * accepted.
 */
#include "view/qt_print_dlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "dialogs/qt_frame.h"

CPrintDlg::CPrintDlg(QWidget* parent) : ddx::CExchangeDialog(parent)
{
    setFont(ddx::DialogFont());
    setWindowTitle(QString::fromUtf8("Rozsah tisku"));
    SetModalFrame(this);
    // The units are worked out from the dialog's font, so the font has to be set before this line
    // and all geometry comes after it.
    const ddx::CDialogUnits du(font());

    auto* group = new QGroupBox(QString::fromUtf8("Rozsah tisku"), this);
    group->setGeometry(du.Rect(7, 6, 112, 51));

    m_first = new QLineEdit(this);
    m_first->setObjectName(QStringLiteral("1012"));
    m_first->setGeometry(du.Rect(79, 15, 30, 14));
    auto* firstLabel = new QLabel(QString::fromUtf8("Číslo první cesty:"), this);
    // The label's placing uses the edit's x position, so the edit must have its geometry first.
    PlaceLabel(firstLabel, du.Rect(23, 18, 55, 8), m_first->x() - 1);
    firstLabel->setBuddy(m_first);

    m_last = new QLineEdit(this);
    m_last->setObjectName(QStringLiteral("1013"));
    m_last->setGeometry(du.Rect(79, 34, 30, 14));
    auto* lastLabel = new QLabel(QString::fromUtf8("Číslo poslední cesty:"), this);
    PlaceLabel(lastLabel, du.Rect(13, 37, 66, 8), m_last->x() - 1);
    lastLabel->setBuddy(m_last);

    m_all = new QCheckBox(QString::fromUtf8("Tisknout všechny cesty"), this);
    m_all->setObjectName(QStringLiteral("1014"));
    m_all->setGeometry(du.Rect(19, 66, 91, 10));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setGeometry(du.Rect(130, 12, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CPrintDlg::accept);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->setGeometry(du.Rect(130, 30, 50, 14));
    connect(cancel, &QPushButton::clicked, this, &CPrintDlg::reject);

    // Labels sit in front of the group box, tab order as the controls stand.
    group->lower();
    setTabOrder(m_first, m_last);
    setTabOrder(m_last, m_all);
    setTabOrder(m_all, ok);
    setTabOrder(ok, cancel);

    const QRect frame = du.Rect(0, 0, 187, 84);
    setFixedSize(frame.size());
}

void CPrintDlg::Load(const CPrintDlgData& data)
{
    m_data = data;
    m_all->setChecked(data.m_allJourneys);
    ddx::ShowNumber(m_first, data.m_firstJourney);
    ddx::ShowNumber(m_last, data.m_lastJourney);
}

bool CPrintDlg::Save(CPrintDlgData& data)
{
    // Works on a copy, so a refused field leaves data wholly unchanged: with a good first number
    // and a bad last one, neither is stored. The first refusal also stops the reading, so just one
    // field is reported at a time.
    CPrintDlgData taken = data;
    taken.m_allJourneys = m_all->isChecked();
    if (!ddx::TakeUInt(m_first, CPrintDlgData::kMinJourney, CPrintDlgData::kMaxJourney, taken.m_firstJourney) ||
        !ddx::TakeUInt(m_last, CPrintDlgData::kMinJourney, CPrintDlgData::kMaxJourney, taken.m_lastJourney))
        return false;
    data = taken;
    return true;
}

bool CPrintDlg::Run(CPrintDlgData& data)
{
    Load(data);
    m_first->setFocus();
    m_first->selectAll();
    if (exec() != QDialog::Accepted)
        return false;
    // Reached only on OK; on Cancel the caller's data has not been touched.
    data = m_data;
    return true;
}
