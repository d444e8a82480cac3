/*
 * Builds the new journey, configuration and journey information dialogs from template coordinates
 * in dialog units, along with the time and date pickers they use. The caller fills m_data before
 * exec(); the first show copies it into the controls through ShowMembers. In the two editing
 * dialogs OK runs TakeBack, which collects the raw control contents and leaves the checking to
 * TakeNewJourney or TakeConfig; a failure is mapped back to its control and the dialog stays open.
 * The information dialog only displays. CTemplate does the placing, and its order of calls
 * matters: fields before the labels that name them.
 */
#include "dialogs/qt_journey_dialogs.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include "dialogs/journey_edit.h"
#include "dialogs/qt_frame.h"
#include "res/qt_icons.h"

// Stays outside the unnamed namespace because Q_INIT_RESOURCE cannot be used inside a namespace.
// The call makes sure the resources are registered even when they are linked in from a static
// library.
static void InitDialogResources()
{
    Q_INIT_RESOURCE(dialogs);
}

namespace {

QString Q(const std::string& utf8)
{
    // The length is passed along, so a null character inside the text does not end it; U() does
    // the same the other way.
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string U(const QString& s)
{
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}


// Places the controls of a dialog template: positions and sizes in dialog
// units of the dialog's font.
class CTemplate {
public:
    // The comma expression sets the dialog's font before the units are measured from it. Measuring
    // first would lay the dialog out for another font than the one its controls inherit.
    CTemplate(QDialog* dialog, int cx, int cy) : m_dialog(dialog), m_units((dialog->setFont(ddx::DialogFont()), dialog->font()))
    {
        // With base units of 7 by 16 pixels, a template of 235 by 175 units becomes a window of
        // 411 by 350 pixels, which the user cannot resize.
        dialog->setFixedSize(m_units.Size(cx, cy));
    }

    template <class W>
    W* Place(W* w, int x, int y, int cx, int cy)
    {
        w->setGeometry(m_units.Rect(x, y, cx, cy));
        return w;
    }

    // A static text at x, y: at least the template's size, and never smaller
    // than the text, so that no label is cut off.  A label that names the
    // control to its right keeps clear of it (see PlaceLabel).
    QLabel* Label(const QString& text, int x, int y, int cx = 0, int cy = 8, const QWidget* control = nullptr)
    {
        auto* label = new QLabel(text, m_dialog);
        // The limit is read from the control's position in pixels, so the control must already be
        // placed. Without a control the 0 means no limit to the right.
        PlaceLabel(label, m_units.Rect(x, y, cx, cy), control ? control->x() - 1 : 0);
        return label;
    }

    QPushButton* Button(const QString& text, int x, int y, int cx, int cy, bool isDefault)
    {
        auto* b = Place(new QPushButton(text, m_dialog), x, y, cx, cy);
        b->setDefault(isDefault);
        // An auto-default button becomes the default while it has the focus, so Enter on a focused
        // Cancel cancels instead of pressing OK.
        b->setAutoDefault(true);
        return b;
    }

    // Bordered edit, scrolling horizontally.
    QLineEdit* Edit(int x, int y, int cx, int cy)
    {
        return Place(new QLineEdit(m_dialog), x, y, cx, cy);
    }

    QGroupBox* Group(const QString& title, int x, int y, int cx, int cy)
    {
        auto* g = Place(new QGroupBox(title, m_dialog), x, y, cx, cy);
        g->setFocusPolicy(Qt::NoFocus);
        // The groups are created after the fields they surround and would otherwise be stacked
        // over them, taking their mouse clicks.
        g->lower(); // behind the controls it frames
        return g;
    }

private:
    QDialog* m_dialog;
    ddx::CDialogUnits m_units;
};

void ChainTabOrder(std::initializer_list<QWidget*> widgets)
{
    // Still null for the first widget, which has nothing to be linked to; after that each one is
    // linked to its predecessor.
    QWidget* prev = nullptr;
    for (QWidget* w : widgets) {
        if (prev)
            QWidget::setTabOrder(prev, w);
        prev = w;
    }
}

// The locale's short date format, always with four digits of the year.
QString ShortDateFormat()
{
    QString f = QLocale().dateFormat(QLocale::ShortFormat);
    // Without this test a format that already has four digits would be doubled to eight.
    // "dd.MM.yy" turns into "dd.MM.yyyy".
    if (!f.contains(QLatin1String("yyyy")))
        f.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return f;
}

QDate FirstDate() { return QDate(ddx::kFirstDate.year, ddx::kFirstDate.month, ddx::kFirstDate.day); }
QDate LastDate() { return QDate(ddx::kLastDate.year, ddx::kLastDate.month, ddx::kLastDate.day); }

Qt::CheckState CheckState(int state)
{
    // The flag is normalised first; whatever is neither 1 nor 2 afterwards shows as unchecked.
    // StateOf is the inverse and uses the same numbers.
    switch (CheckStateFromFlag(state)) {
    case 1: return Qt::Checked;
    case 2: return Qt::PartiallyChecked;
    default: return Qt::Unchecked;
    }
}

int StateOf(const QCheckBox* box)
{
    switch (box->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

// A click into a field of a date or time picker selects that field (day,
// month, year, hour, minute), so that what is typed next replaces it.
class CSelectFieldOnClick : public QObject {
public:
    // The picker becomes the parent and deletes the filter with itself, which is why the pickers
    // create it with new and keep no pointer.
    CSelectFieldOnClick(QDateTimeEdit* picker, QLineEdit* line) : QObject(picker), m_picker(picker), m_line(line)
    {
        line->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the release of the left button counts: by then it is known whether the user clicked
        // or dragged. Other events go on to the edit untouched.
        if (watched != m_line || event->type() != QEvent::MouseButtonRelease ||
            static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        // Let the edit finish the click first; a text selected by dragging
        // stays as it is.
        static_cast<QObject*>(m_line)->event(event);
        // currentSection() is the field under the cursor, which the click has just moved; hence
        // the edit has to handle the event before this line.
        if (!m_line->hasSelectedText() && m_picker->currentSection() != QDateTimeEdit::NoSection)
            m_picker->setSelectedSection(m_picker->currentSection());
        // The edit has already had the event, so it is stopped here; returning false would deliver
        // the same release a second time.
        return true;
    }

private:
    QDateTimeEdit* m_picker;
    QLineEdit* m_line;
};

} // namespace

// --- pickers -------------------------------------------------------------------

CTimePicker::CTimePicker(QWidget* parent) : QTimeEdit(parent)
{
    setDisplayFormat(QLocale().timeFormat(QLocale::ShortFormat));
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setCalendarPopup(false);
    // Stepping past the end of a field starts it over, so one step up from minute 59 gives 0.
    setWrapping(true);
    new CSelectFieldOnClick(this, lineEdit());
}

CDatePicker::CDatePicker(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(ShortDateFormat());
    // Must come before calendarWidget() is used below, since a picker without a calendar popup
    // returns null there.
    setCalendarPopup(true);
    setDateRange(FirstDate(), LastDate());
    // The calendar sits inside a popup window of its own, and it is that window's Show event which
    // eventFilter waits for.
    calendarWidget()->window()->installEventFilter(this);
    new CSelectFieldOnClick(this, lineEdit());
}

// Shows a date even when it lies outside the usual range, by widening the range just far enough to
// hold it. Each call starts again from the usual limits, so a widening made for an earlier date
// does not linger. An invalid date shows the first date of the range.
void CDatePicker::ShowDate(const QDate& date)
{
    QDate first = FirstDate();
    QDate last = LastDate();
    if (date.isValid()) {
        first = std::min(first, date);
        last = std::max(last, date);
    }
    // The range goes first: QDateEdit does not take a date beyond its current limits.
    setDateRange(first, last);
    setDate(date.isValid() ? date : first);
}

bool CDatePicker::eventFilter(QObject* watched, QEvent* event)
{
    // The calendar may be absent. The comparison with the picker's own window below keeps the code
    // from ever moving the dialog itself.
    QWidget* popup = calendarWidget() ? calendarWidget()->window() : nullptr;
    if (event->type() == QEvent::Show && watched == popup && popup != this->window()) {
        // Drop the calendar below the control with its right edges in line;
        // above the control when there is no room below.
        QPoint at = mapToGlobal(QPoint(width() - popup->width(), height()));
        if (const QScreen* s = screen()) {
            // QRect::bottom() is the last row inside, hence the + 1 below: on an area of rows 0 to
            // 1079, a popup 200 pixels high still fits at y = 880 and flips above the picker from
            // 881 on.
            const QRect avail = s->availableGeometry();
            if (at.y() + popup->height() > avail.bottom() + 1)
                at.setY(mapToGlobal(QPoint(0, 0)).y() - popup->height());
            // A popup wider than the picker sticks out to the left: 250 pixels under a picker of
            // 100 start 150 pixels before it. Near the left screen edge it is pushed back into
            // view.
            at.setX(std::max(at.x(), avail.left()));
        }
        popup->move(at);
    }
    // The event is only observed, so the base class still gets to handle it.
    return QDateEdit::eventFilter(watched, event);
}

// --- dialog 130 ------------------------------------------------------------------

CNewJrnDlg::CNewJrnDlg(QWidget* parent) : CExchangeDialog(parent)
{
    SetModalFrame(this);
    setWindowTitle(QStringLiteral("Nová cesta"));
    // Edits and pickers come first because the labels below ask for their positions, and the group
    // comes after the fields it frames because it lowers itself behind them.
    CTemplate t(this, 235, 175);
    m_ok = t.Button(QStringLiteral("OK"), 49, 150, 50, 14, true);
    m_cancel = t.Button(QStringLiteral("Cancel"), 131, 149, 50, 14, false);
    m_destination = t.Edit(63, 7, 165, 14);
    m_driver = t.Edit(63, 25, 165, 14);
    m_distance = t.Edit(63, 44, 40, 14);
    m_hours = t.Edit(63, 63, 40, 14);
    m_minutes = t.Edit(125, 63, 40, 14);
    m_time = t.Place(new CTimePicker(this), 63, 97, 99, 15);
    m_date = t.Place(new CDatePicker(this), 63, 118, 100, 15);
    m_startGroup = t.Group(QStringLiteral("Čas vyjetí"), 39, 84, 149, 56);
    t.Label(QStringLiteral("Cíl cesty:"), 31, 10, 0, 8, m_destination);
    t.Label(QStringLiteral("Jméno řidiče:"), 18, 28, 0, 8, m_driver);
    t.Label(QStringLiteral("Ujetá vzdálenost:"), 7, 47, 0, 8, m_distance);
    t.Label(QStringLiteral("Km"), 106, 48);
    t.Label(QStringLiteral("Doba jízdy:"), 25, 66, 0, 8, m_hours);
    t.Label(QStringLiteral("hodin"), 105, 66);
    t.Label(QStringLiteral("minut"), 167, 65);
    // Tab starts at the buttons and then runs through the fields; the order of creation, with the
    // group and labels in between, plays no part.
    ChainTabOrder({m_ok, m_cancel, m_destination, m_driver, m_distance, m_hours, m_minutes, m_time, m_date});
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CNewJrnDlg::ShowMembers()
{
    // The numbers, time and date come ready for display in c. Destination and driver are taken
    // from m_data instead, because ShowText itself converts from Windows-1250 and also sets the
    // typing limit.
    const CNewJrnDlgControls c = ShowNewJourney(m_data);
    ddx::ShowText(m_destination, m_data.m_destination, kMaxDestination);
    ddx::ShowText(m_driver, m_data.m_driver, kMaxDriver);
    m_hours->setText(Q(c.hours));
    m_minutes->setText(Q(c.minutes));
    m_distance->setText(Q(c.distance));
    m_time->setTime(QTime(c.hour, c.minute, c.second));
    m_date->ShowDate(QDate(c.year, c.month, c.day));
}

void CNewJrnDlg::showEvent(QShowEvent* event)
{
    // A spontaneous show comes from the window system, for instance when a minimized window is
    // restored. Filling the controls again then would throw away what the user has typed.
    if (!event->spontaneous()) {
        ShowMembers();
        m_ok->setFocus(Qt::ActiveWindowFocusReason);
    }
    CExchangeDialog::showEvent(event);
}

bool CNewJrnDlg::TakeBack()
{
    // The contents are gathered unchecked; empty or malformed numbers are left for TakeNewJourney
    // to refuse.
    CNewJrnDlgControls c;
    c.destination = U(m_destination->text());
    c.driver = U(m_driver->text());
    c.hours = U(m_hours->text());
    c.minutes = U(m_minutes->text());
    c.distance = U(m_distance->text());
    const QTime time = m_time->time();
    c.hour = time.hour();
    c.minute = time.minute();
    c.second = time.second();
    const QDate date = m_date->date();
    c.year = date.year();
    c.month = date.month();
    c.day = date.day();
    const auto failure = TakeNewJourney(c, m_data);
    if (!failure)
        return true;
    // Finds the control of the refused field so that Fail can put the focus there. If no case
    // matched, it would stay null and Fail would only show the warning.
    QWidget* control = nullptr;
    switch (failure->field) {
    case NewJrnField::Destination: control = m_destination; break;
    case NewJrnField::Driver: control = m_driver; break;
    case NewJrnField::Hours: control = m_hours; break;
    case NewJrnField::Minutes: control = m_minutes; break;
    case NewJrnField::Distance: control = m_distance; break;
    case NewJrnField::Time: control = m_time; break;
    case NewJrnField::Date: control = m_date; break;
    }
    ddx::Fail(control, failure->message);
    return false;
}

// --- dialog 131 ------------------------------------------------------------------

CConfigDlg::CConfigDlg(QWidget* parent) : CExchangeDialog(parent)
{
    SetModalFrame(this);
    setWindowTitle(QStringLiteral("Konfigurace programu"));
    // Same order as in the new journey dialog: the pickers exist before the group that is lowered
    // behind them.
    CTemplate t(this, 217, 106);
    m_ok = t.Button(QStringLiteral("OK"), 158, 7, 50, 14, true);
    m_cancel = t.Button(QStringLiteral("Cancel"), 158, 24, 50, 14, false);
    m_workFrom = t.Place(new CTimePicker(this), 17, 17, 100, 15);
    m_workTo = t.Place(new CTimePicker(this), 17, 38, 100, 15);
    m_workGroup = t.Group(QStringLiteral("Pracovní doba"), 7, 7, 124, 82);
    m_saturday = t.Place(new QCheckBox(QStringLiteral("Sobota"), this), 19, 61, 39, 10);
    m_sunday = t.Place(new QCheckBox(QStringLiteral("Neděle"), this), 19, 73, 39, 10);
    m_plate = t.Edit(154, 73, 40, 14);
    t.Label(QStringLiteral("SPZ auta:"), 155, 63, 33, 8);
    // A check box wider than its template cell rather than a cut-off text.
    for (QCheckBox* box : {m_saturday, m_sunday})
        box->resize(std::max(box->width(), box->sizeHint().width()), std::max(box->height(), box->sizeHint().height()));
    ChainTabOrder({m_ok, m_cancel, m_workFrom, m_workTo, m_saturday, m_sunday, m_plate});
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CConfigDlg::ShowMembers()
{
    const CConfigDlgControls c = ShowConfig(m_data);
    // The flags go through CheckState, so a stored 2 appears as a partly checked box, and StateOf
    // returns it as 2 if the user leaves it alone.
    m_saturday->setCheckState(CheckState(c.saturday));
    m_sunday->setCheckState(CheckState(c.sunday));
    m_workFrom->setTime(QTime(c.fromHour, c.fromMinute, c.fromSecond));
    m_workTo->setTime(QTime(c.toHour, c.toMinute, c.toSecond));
    ddx::ShowText(m_plate, m_data.m_plate, kMaxPlate);
}

void CConfigDlg::showEvent(QShowEvent* event)
{
    // Fills the controls only when the program shows the dialog, so edits survive a minimize and
    // restore.
    if (!event->spontaneous()) {
        ShowMembers();
        m_ok->setFocus(Qt::ActiveWindowFocusReason);
    }
    CExchangeDialog::showEvent(event);
}

bool CConfigDlg::TakeBack()
{
    CConfigDlgControls c;
    c.saturday = StateOf(m_saturday);
    c.sunday = StateOf(m_sunday);
    const QTime from = m_workFrom->time();
    c.fromHour = from.hour();
    c.fromMinute = from.minute();
    c.fromSecond = from.second();
    const QTime to = m_workTo->time();
    c.toHour = to.hour();
    c.toMinute = to.minute();
    c.toSecond = to.second();
    c.plate = U(m_plate->text());
    // Working hours, days and plate are checked together here; the first failure comes back with
    // the field it belongs to.
    const auto failure = TakeConfig(c, m_data);
    if (!failure)
        return true;
    // The plate edit is the fallback, so the focus has somewhere to go even if no case matches.
    QWidget* control = m_plate;
    switch (failure->field) {
    case ConfigField::Saturday: control = m_saturday; break;
    case ConfigField::Sunday: control = m_sunday; break;
    case ConfigField::WorkFrom: control = m_workFrom; break;
    case ConfigField::WorkTo: control = m_workTo; break;
    case ConfigField::Plate: control = m_plate; break;
    }
    ddx::Fail(control, failure->message);
    return false;
}

// --- dialog 133 ------------------------------------------------------------------

QPixmap CarIcon(qreal devicePixelRatio)
{
    // Registers the resources before the picture is looked up by its ":/" path.
    InitDialogResources();
    // A ratio of zero or less cannot scale a picture and counts as 1. The icon measures 32 by 32
    // logical pixels at any ratio.
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    return ResourcePicture(QStringLiteral(":/dialogs/car_front.svg"), QSize(32, 32), dpr);
}

CInfoJourney::CInfoJourney(QWidget* parent) : QDialog(parent)
{
    SetModalFrame(this);
    setWindowTitle(QStringLiteral("Informace o ceste..."));
    setModal(true);
    CTemplate t(this, 197, 172);
    // With a small dialog font the template's cell is less than the icon: at a base width of 5
    // pixels, 21 units are only 26 pixels. The following lines therefore enforce 32 in both
    // directions.
    m_icon = t.Place(new QLabel(this), 11, 11, 21, 20);
    m_icon->setMinimumSize(32, 32);
    m_icon->resize(std::max(m_icon->width(), 32), std::max(m_icon->height(), 32));
    m_icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // As wide as the type below it, so that a five-digit number is not cut.
    m_number = t.Label(QStringLiteral("number"), 49, 15, 140, 8);
    // The texts given here are placeholders that ShowMembers replaces. The labels are set to plain
    // text when placed, so a destination containing markup characters appears literally.
    m_type = t.Label(QStringLiteral("typ"), 49, 26, 140, 8);
    m_destination = t.Label(QStringLiteral("name"), 11, 38, 178, 8);
    m_driver = t.Label(QStringLiteral("driver"), 11, 49, 178, 8);
    m_pause = t.Label(QStringLiteral("Pause"), 11, 61, 178, 8);
    m_pauseTime = t.Label(QStringLiteral("pause time"), 11, 72, 178, 8);
    m_distance = t.Label(QStringLiteral("distance"), 11, 84, 178, 8);
    m_duration = t.Label(QStringLiteral("elapse"), 11, 96, 178, 8);
    m_start = t.Label(QStringLiteral("start"), 11, 108, 178, 8);
    m_end = t.Label(QStringLiteral("stop"), 11, 119, 178, 8);
    m_ok = t.Button(QStringLiteral("OK"), 11, 140, 178, 25, true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CInfoJourney::ShowMembers()
{
    // Texts are set whole: a longer one is cut at the control's edge.
    const auto set = [](QLabel* label, const std::string& text) { label->setText(Q(text)); };
    set(m_distance, m_data.m_distanceText);
    set(m_driver, m_data.m_driverText);
    set(m_duration, m_data.m_durationText);
    // The icon is rendered for the pixel ratio the dialog has when shown, not when constructed, so
    // it stays sharp on the screen where it opens.
    if (m_data.m_showIcon)
        m_icon->setPixmap(CarIcon(devicePixelRatioF()));
    else
        m_icon->clear();
    set(m_destination, m_data.m_destinationText);
    set(m_number, m_data.m_numberText);
    set(m_pause, m_data.m_pauseText);
    set(m_pauseTime, m_data.m_pauseTimeText);
    set(m_start, m_data.m_startText);
    set(m_end, m_data.m_endText);
    set(m_type, m_data.m_typeText);
}

void CInfoJourney::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        ShowMembers();
        // With the focus on OK, Enter or the space bar closes the dialog at once.
        m_ok->setFocus(Qt::ActiveWindowFocusReason);
    }
    QDialog::showEvent(event);
}
