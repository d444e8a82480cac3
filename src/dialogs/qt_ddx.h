#pragma once
#include <QDialog>
#include <QFont>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

#include "dialogs/ddx.h"

class QLineEdit;
class QWidget;

// The data exchange of the program's dialogs on Qt widgets: showing the
// members in the controls and taking them back, validated, on OK.  The
// rules themselves are in dialogs/ddx.h.
namespace ddx {

// --- reporting a failed rule ---------------------------------------------
// How a warning reaches the user.  By default a modal warning box over the
// dialog; tests install their own to see the text without a box.
using MessageFunction = std::function<void(QWidget* parent, const QString& text)>;
// Installs f (an empty function restores the warning box) and returns the
// function installed before.
MessageFunction SetMessageFunction(MessageFunction f);
// Shows a warning through the installed message function.
void ShowWarning(QWidget* parent, const QString& text);

// Reports a failed rule for a control: the warning, then the focus on the
// control with its whole text selected (line edits, spin boxes and pickers).
void Fail(QWidget* control, const std::string& message);

// --- edits ----------------------------------------------------------------
// Shows a Windows-1250 text and limits typing to maxChars characters (0: no
// limit).  A longer text shown at opening stays whole: the rule on OK, not
// the edit, refuses it.
void ShowText(QLineEdit* edit, const std::string& cp1250, int maxChars = 0);
// Shows a number in decimal.
void ShowNumber(QLineEdit* edit, std::int64_t value);

// Each returns true with the value taken back, or false after Fail() on the
// edit; out is then unchanged.
bool TakeText(QLineEdit* edit, int maxChars, std::string& cp1250);
bool TakeText(QLineEdit* edit, std::string& cp1250);
bool TakeInt(QLineEdit* edit, std::int32_t& out);
bool TakeInt(QLineEdit* edit, std::int32_t min, std::int32_t max, std::int32_t& out);
bool TakeUInt(QLineEdit* edit, std::uint32_t& out);
bool TakeUInt(QLineEdit* edit, std::uint32_t min, std::uint32_t max, std::uint32_t& out);

// --- the dialog ------------------------------------------------------------
// A modal dialog whose OK takes the members back first: accept() closes the
// dialog only when TakeBack() succeeds, otherwise it stays open (TakeBack
// has reported the failure through Fail()).
class CExchangeDialog : public QDialog {
public:
    explicit CExchangeDialog(QWidget* parent = nullptr);
    void accept() override;

protected:
    // Takes the members back from the controls in their exchange order;
    // false at the first failing rule.
    virtual bool TakeBack() = 0;
};

// --- layout in dialog units -------------------------------------------------
// Dialog templates give positions and sizes in dialog units: a quarter of
// the dialog font's average character width across, an eighth of its height
// down.  The base units are measured from the font once per dialog.
class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font);
    int X(int dlu) const;
    int Y(int dlu) const;
    QRect Rect(int x, int y, int cx, int cy) const;
    QSize Size(int cx, int cy) const;
    int BaseX() const { return m_baseX; }
    int BaseY() const { return m_baseY; }

private:
    int m_baseX;
    int m_baseY;
};

// The font of the program's dialogs: the desktop's dialog font.
QFont DialogFont();

} // namespace ddx
