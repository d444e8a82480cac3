#pragma once
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "model/logbook.h"

class QTableWidget;
class QPushButton;

// "Stav tachometru": the car's odometer readings, added, changed and
// removed on a copy; OK hands the copy back, "Storno" forgets it.  With
// commit set, OK hands it to commit first: a reason it gives back (a change
// in the closed period) is shown and the dialog stays open with the copy.
class COdometerDlg : public QDialog {
    Q_OBJECT
public:
    COdometerDlg(std::vector<COdometerReading> readings, QWidget* parent);
    const std::vector<COdometerReading>& Readings() const { return m_readings; }
    QTableWidget* Table() const { return m_table; }

    // The form of one reading; false when it was cancelled.
    bool EditReading(COdometerReading& reading);
    // Tests answer the form in its place.
    std::function<bool(COdometerReading&)> editReading;
    std::function<std::string(const std::vector<COdometerReading>&)> commit;
    // Where a refused OK is told (a message box unless tests set it).
    std::function<void(const QString&)> showError;

    void accept() override;

private:
    void Fill();
    void Add();
    void Change();
    void Remove();
    std::vector<COdometerReading> m_readings;
    QTableWidget* m_table;
    QPushButton* m_change;
    QPushButton* m_remove;
};

// "Tankování": the car's refuelling records, likewise.
class CRefuelDlg : public QDialog {
    Q_OBJECT
public:
    CRefuelDlg(std::vector<CRefuel> refuels, QWidget* parent);
    const std::vector<CRefuel>& Refuels() const { return m_refuels; }
    QTableWidget* Table() const { return m_table; }

    bool EditRefuel(CRefuel& refuel);
    std::function<bool(CRefuel&)> editRefuel;
    std::function<std::string(const std::vector<CRefuel>&)> commit;
    std::function<void(const QString&)> showError;

    void accept() override;

private:
    void Fill();
    void Add();
    void Change();
    void Remove();
    std::vector<CRefuel> m_refuels;
    QTableWidget* m_table;
    QPushButton* m_change;
    QPushButton* m_remove;
};
