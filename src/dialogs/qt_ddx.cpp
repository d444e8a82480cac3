/*
 * Moves values between the members of a dialog and its Qt edits, and tells the user when an edit
 * breaks a rule. Text goes from the model through TextFromModel into an edit; on the way back a
 * Take function hands the edit's text to a rule of dialogs/ddx.h, which returns a message on
 * failure. That message goes through Fail to ShowWarning, and so to the one message function
 * shared by the whole program. CExchangeDialog ties this to OK, and CDialogUnits turns template
 * units into pixels.
 */
#include "dialogs/qt_ddx.h"
#include "dialogs/qt_frame.h"

#include <algorithm>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>

namespace ddx {
namespace {

MessageFunction& InstalledMessageFunction()
{
    // Local to the function, so it is built on first use and starts empty, which means the warning
    // box.
    static MessageFunction f;
    return f;
}

QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

std::string ToUtf8(const QString& s)
{
    QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

} // namespace

MessageFunction SetMessageFunction(MessageFunction f)
{
    MessageFunction old = std::move(InstalledMessageFunction());
    InstalledMessageFunction() = std::move(f);
    return old;
}

void ShowWarning(QWidget* parent, const QString& text)
{
    if (const MessageFunction& f = InstalledMessageFunction()) {
        f(parent, text);
        return;
    }
    // The box belongs to the top-level window around the control, not to the control itself, so it
    // is modal to the whole dialog.
    QWidget* owner = parent ? parent->window() : nullptr;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Jizdopis"), text, QMessageBox::Ok, owner);
    PrepareMessageBox(box);
    box.exec();
}

void Fail(QWidget* control, const std::string& message)
{
    ShowWarning(control, FromUtf8(message));
    // Without a control the warning is all there is to do.
    if (!control)
        return;
    control->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
        spin->selectAll();
}

void ShowText(QLineEdit* edit, const std::string& cp1250, int maxChars)
{
    QString text = FromUtf8(TextFromModel(cp1250));
    // The limit must be set before the text, because QLineEdit cuts a text at its maximum length.
    // With maxChars 20 and a stored text of 26 characters the limit becomes 26, so nothing is lost
    // on opening.
    if (maxChars > 0)
        edit->setMaxLength(std::max<int>(maxChars, static_cast<int>(text.size())));
    edit->setText(text);
    // A text longer than the edit shows its beginning instead of its end.
    edit->setCursorPosition(0);
}

void ShowNumber(QLineEdit* edit, std::int64_t value)
{
    edit->setText(QString::fromStdString(NumberText(value)));
}

bool TakeText(QLineEdit* edit, int maxChars, std::string& cp1250)
{
    // The rule writes into a local, so the caller's string changes only on success; the other Take
    // functions work the same way.
    std::string value;
    if (auto msg = TextToModel(ToUtf8(edit->text()), maxChars, value)) {
        Fail(edit, *msg);
        return false;
    }
    cp1250 = std::move(value);
    return true;
}

bool TakeText(QLineEdit* edit, std::string& cp1250)
{
    std::string value;
    if (auto msg = TextToModel(ToUtf8(edit->text()), value)) {
        Fail(edit, *msg);
        return false;
    }
    cp1250 = std::move(value);
    return true;
}

bool TakeInt(QLineEdit* edit, std::int32_t& out)
{
    std::int32_t value = 0;
    if (auto msg = ParseInt(ToUtf8(edit->text()), value)) {
        Fail(edit, *msg);
        return false;
    }
    out = value;
    return true;
}

bool TakeInt(QLineEdit* edit, std::int32_t min, std::int32_t max, std::int32_t& out)
{
    std::int32_t value = 0;
    if (auto msg = ParseIntInRange(ToUtf8(edit->text()), min, max, value)) {
        Fail(edit, *msg);
        return false;
    }
    out = value;
    return true;
}

bool TakeUInt(QLineEdit* edit, std::uint32_t& out)
{
    std::uint32_t value = 0;
    if (auto msg = ParseUInt(ToUtf8(edit->text()), value)) {
        Fail(edit, *msg);
        return false;
    }
    out = value;
    return true;
}

bool TakeUInt(QLineEdit* edit, std::uint32_t min, std::uint32_t max, std::uint32_t& out)
{
    std::uint32_t value = 0;
    if (auto msg = ParseUIntInRange(ToUtf8(edit->text()), min, max, value)) {
        Fail(edit, *msg);
        return false;
    }
    out = value;
    return true;
}

CExchangeDialog::CExchangeDialog(QWidget* parent) : QDialog(parent)
{
    setModal(true);
}

void CExchangeDialog::accept()
{
    // When this fails the base accept() is not called, so exec() keeps running and the user can
    // correct the input.
    if (TakeBack())
        QDialog::accept();
}

CDialogUnits::CDialogUnits(const QFont& font)
{
    // An advance of 364 pixels for the 52 letters gives 364 / 26 = 14, then (14 + 1) / 2 = 7
    // pixels as the base width. The lower limit of 1 keeps sizes from collapsing to zero.
    QFontMetrics fm(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The average width of the 52 letters, rounded, and the font's height.
    m_baseX = std::max(1, (fm.horizontalAdvance(letters) / 26 + 1) / 2);
    m_baseY = std::max(1, fm.height());
}

// Adding half the divisor rounds to the nearest pixel for values from 0 up: with a base width of
// 7, 50 units are (350 + 2) / 4 = 88 pixels.
int CDialogUnits::X(int dlu) const { return (dlu * m_baseX + 2) / 4; }
int CDialogUnits::Y(int dlu) const { return (dlu * m_baseY + 4) / 8; }

QRect CDialogUnits::Rect(int x, int y, int cx, int cy) const
{
    return QRect(X(x), Y(y), X(cx), Y(cy));
}

QSize CDialogUnits::Size(int cx, int cy) const { return QSize(X(cx), Y(cy)); }

QFont DialogFont()
{
    return QApplication::font("QDialog");
}

} // namespace ddx
