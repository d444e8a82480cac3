#include "app/logbook_commands.h"

#include "app/logbook_window.h"
#include "app/main_frame.h"
#include "dialogs/qt_logbook_dlgs.h"
#include "doc/jizdopis_doc.h"
#include "doc/logbook_edit.h"

#include "res/resource.h"

void InstallLogbookCommands(CMainFrame& frame, CJizdopisView* view, CJizdopisDoc& doc)
{
    frame.SetCommandHandler(ID_LOGBOOK, [&frame, view, &doc] {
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
    frame.SetCommandHandler(ID_ODOMETER, [&frame, &doc] {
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
    frame.SetCommandHandler(ID_REFUEL, [&frame, &doc] {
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
}
