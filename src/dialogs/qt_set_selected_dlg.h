#pragma once
#include <QDialog>
#include <optional>
#include <string>

#include "model/journey_details.h"

class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QLineEdit;

// "Nastavit vybraným": a purpose and/or a kind for the journeys selected in
// the logbook table, each given only when its box is ticked (typing a
// purpose or choosing a kind ticks it).  Starts in the purpose, with the
// purposes offered while typing.
class CSetSelectedDlg : public QDialog {
    Q_OBJECT
public:
    CSetSelectedDlg(int journeys, QAbstractItemModel* purposes, QWidget* parent);

    // What OK gives: nothing where the box is not ticked.
    std::optional<std::string> Purpose() const;
    std::optional<JourneyKind> Kind() const;

    QLineEdit* PurposeEdit() const { return m_purpose; }
    QComboBox* KindBox() const { return m_kind; }

private:
    QCheckBox* m_purposeOn;
    QLineEdit* m_purpose;
    QCheckBox* m_kindOn;
    QComboBox* m_kind;
};
