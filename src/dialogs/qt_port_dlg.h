#pragma once
#include <QDialog>

class QRadioButton;

// Dialog 135 "Port ?": which serial port the logbook unit is on.  One
// member, the index 0 .. 3 of the chosen button ("COM 1" .. "COM 4"); OK
// takes it back, the close box (or Esc) leaves it as it was.
class CPortDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPortDlg(QWidget* parent = nullptr);

    // Shows the dialog modally with m_port selected; true on OK.
    bool Run();

    QRadioButton* Button(int index) const;

    int m_port = -1;

public slots:
    void accept() override;

private:
    QRadioButton* m_buttons[4] = {};
};
