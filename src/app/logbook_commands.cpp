#include "app/logbook_commands.h"

#include <QAction>
#include <QMenu>

#include "app/logbook_window.h"
#include "dialogs/qt_logbook_dlgs.h"
#include "doc/jizdopis_doc.h"
#include "doc/logbook_edit.h"

namespace {

QAction* Command(QWidget& frame, const char* text, const char* name)
{
    auto* a = new QAction(QString::fromUtf8(text), &frame);
    a->setObjectName(QString::fromLatin1(name));
    a->setMenuRole(QAction::NoRole);
    return a;
}

} // namespace

void InstallLogbookCommands(QWidget& frame, CJizdopisView* view, CJizdopisDoc& doc, QMenu* menu)
{
    QAction* book = Command(frame, "&Kniha jízd...", "logbookAction");
    QObject::connect(book, &QAction::triggered, &frame, [&frame, view, &doc] {
        if (!doc.m_car)
            return;
        // One window, open beside the main window, which stays usable; the
        // command again brings it forward.
        CLogbookWindow* window = frame.findChild<CLogbookWindow*>();
        if (!window) {
            window = new CLogbookWindow(doc, view, &frame);
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->setAttribute(Qt::WA_QuitOnClose, false);
        }
        window->show();
        window->raise();
        window->activateWindow();
    });
    QAction* odometer = Command(frame, "Stav &tachometru...", "odometerAction");
    QObject::connect(odometer, &QAction::triggered, &frame, [&frame, &doc] {
        if (!doc.m_car)
            return;
        COdometerDlg dlg(doc.m_car->m_odometer, &frame, doc.m_car.get());
        // OK changes the car, one entry in the history, or says why not.
        dlg.commit = [&doc](const std::vector<COdometerReading>& readings) {
            std::string refusal;
            SetOdometerReadings(doc, readings, &refusal);
            return refusal;
        };
        if (dlg.exec() == QDialog::Accepted)
            doc.UpdateAllViews(); // the odometer in "Kniha jízd" counted anew
    });
    QAction* refuel = Command(frame, "Tan&kování...", "refuelAction");
    QObject::connect(refuel, &QAction::triggered, &frame, [&frame, &doc] {
        if (!doc.m_car)
            return;
        CRefuelDlg dlg(doc.m_car->m_refuels, &frame);
        dlg.commit = [&doc](const std::vector<CRefuel>& refuels) {
            std::string refusal;
            SetRefuels(doc, refuels, &refusal);
            return refusal;
        };
        if (dlg.exec() == QDialog::Accepted)
            doc.UpdateAllViews();
    });
    menu->addAction(book);
    menu->addAction(odometer);
    menu->addAction(refuel);
}
