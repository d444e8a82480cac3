#pragma once
#include <QDialog>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "model/logbook.h"

class QTableWidget;
class QPushButton;
class QVBoxLayout;

// A list of the car's records of one kind (odometer readings,
// refuelling), with "Přidat...", "Změnit..." and "Odebrat" beside it,
// edited on a copy; OK hands the copy back, "Storno" forgets it.  With
// commit set, OK hands it to commit first: a reason it gives back (a change
// in the closed period) is shown and the dialog stays open with the copy.
// The records are kept in time order.
class CRecordListDlg : public QDialog {
    Q_OBJECT
public:
    QTableWidget* Table() const { return m_table; }

protected:
    CRecordListDlg(QWidget* parent, const QString& objectName, const QString& title, const QStringList& headers);
    // For the dialog of a kind of records to call once it is made: the
    // rows filled and the latest one chosen.
    void Start(int width, int height);
    // The rows anew from the records.
    void Fill();
    // Makes a row the chosen one.
    void ChooseRow(int row);
    // Where an explanation above the list goes.
    QVBoxLayout* Layout() const { return m_layout; }
    // OK given a refusal ("" when the records were taken): false, with the
    // reason shown, when they were not.
    bool Taken(const std::string& refusal, const std::function<void(const QString&)>& showError);

    virtual int Count() const = 0;
    // Puts the records in time order.
    virtual void Sort() = 0;
    virtual void FillRow(int row) = 0;
    virtual void Add() = 0;
    virtual void Change(int row) = 0;
    virtual void Remove(int row) = 0;

private:
    QVBoxLayout* m_layout;
    QTableWidget* m_table;
    QPushButton* m_change;
    QPushButton* m_remove;
};

// The records of one kind, each with its time in m_at.
template <class Record>
class CRecordsDlg : public CRecordListDlg {
public:
    const std::vector<Record>& Records() const { return m_records; }
    // The form of one record; false when it was cancelled.  Tests answer
    // the form in its place.
    std::function<bool(Record&)> edit;
    std::function<std::string(const std::vector<Record>&)> commit;
    // Where a refused OK is told (a message box unless tests set it).
    std::function<void(const QString&)> showError;

    void accept() override
    {
        if (!commit || Taken(commit(m_records), showError))
            QDialog::accept();
    }

protected:
    CRecordsDlg(std::vector<Record> records, QWidget* parent, const QString& objectName, const QString& title,
                const QStringList& headers)
        : CRecordListDlg(parent, objectName, title, headers), m_records(std::move(records))
    {
    }

    // A new record as the form first shows it, added if the form is not
    // cancelled.
    void AddNew(Record r)
    {
        if (!edit(r))
            return;
        m_records.push_back(r);
        Fill();
        Choose(r);
    }
    const Record& At(int row) const { return m_records[static_cast<std::size_t>(row)]; }

    int Count() const override { return static_cast<int>(m_records.size()); }
    void Sort() override
    {
        std::stable_sort(m_records.begin(), m_records.end(),
                         [](const Record& a, const Record& b) { return a.m_at < b.m_at; });
    }
    void Change(int row) override
    {
        Record r = At(row);
        if (!edit(r))
            return;
        m_records[static_cast<std::size_t>(row)] = r;
        Fill();
        Choose(r);
    }
    void Remove(int row) override
    {
        m_records.erase(m_records.begin() + row);
        Fill();
    }

    std::vector<Record> m_records;

private:
    // The row of a record just added or changed is the chosen one, wherever
    // its time put it: "Změnit..." and "Odebrat" act on it next.
    void Choose(const Record& r)
    {
        const auto it = std::find(m_records.rbegin(), m_records.rend(), r);
        if (it != m_records.rend())
            ChooseRow(static_cast<int>(m_records.rend() - it) - 1);
    }
};

// "Stav tachometru": the car's odometer readings.
class COdometerDlg : public CRecordsDlg<COdometerReading> {
    Q_OBJECT
public:
    // car: the journeys the readings are checked against (null: none).
    COdometerDlg(std::vector<COdometerReading> readings, QWidget* parent, const CCar* car = nullptr);
    // The form of one reading; false when it was cancelled.
    bool EditReading(COdometerReading& reading);
    // OK with readings that do not fit the km driven asks first (No keeps
    // the dialog open); tests answer in its place.
    std::function<bool(const QString&)> ask;
    void accept() override;

private:
    void FillRow(int row) override;
    void Add() override;
    const CCar* m_car;
};

// "Tankování": the car's refuelling records.
class CRefuelDlg : public CRecordsDlg<CRefuel> {
    Q_OBJECT
public:
    CRefuelDlg(std::vector<CRefuel> refuels, QWidget* parent);
    bool EditRefuel(CRefuel& refuel);

private:
    void FillRow(int row) override;
    void Add() override;
};
