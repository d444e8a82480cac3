/*
 * Lays out four radio buttons at fixed places and carries the choice in m_port. Run() sets the
 * buttons from m_port before showing the dialog, and accept() writes the checked one back, so
 * closing without OK leaves m_port alone.
 */
#include "dialogs/qt_port_dlg.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "dialogs/qt_ddx.h"
#include "dialogs/qt_frame.h"

CPortDlg::CPortDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Port ?"));
    SetModalFrame(this);
    setFont(ddx::DialogFont());
    const ddx::CDialogUnits du(font());

    auto* group = new QGroupBox(QString::fromUtf8("Komunikační port"), this);
    group->setObjectName(QStringLiteral("1042"));
    group->setGeometry(du.Rect(7, 7, 70, 70));

    auto* buttons = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(QStringLiteral("COM %1").arg(i + 1), this);
        b->setObjectName(QString::number(1034 + i));
        // Rows are 14 units apart: the last one, i = 3, starts at 62 and ends at 72, inside the
        // group box that ends at 77.
        b->setGeometry(du.Rect(17, 20 + 14 * i, 50, 10));
        buttons->addButton(b, i);
        m_buttons[i] = b;
    }

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setGeometry(du.Rect(87, 11, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CPortDlg::accept);

    // The group box is a sibling of the radio buttons, so it must lie beneath them.
    group->lower();
    setFixedSize(du.Rect(0, 0, 145, 84).size());
}

QRadioButton* CPortDlg::Button(int index) const
{
    return index >= 0 && index < 4 ? m_buttons[index] : nullptr;
}

void CPortDlg::accept()
{
    m_port = -1;
    for (int i = 0; i < 4; ++i)
        if (m_buttons[i]->isChecked())
            m_port = i;
    QDialog::accept();
}

bool CPortDlg::Run()
{
    for (int i = 0; i < 4; ++i)
        m_buttons[i]->setChecked(i == m_port);
    // With m_port at -1 there is no button to focus.
    if (QRadioButton* b = Button(m_port))
        b->setFocus();
    return exec() == QDialog::Accepted;
}
