/*
 * Builds the two rows of period controls and translates between them and a SummaryPeriod, in which
 * an unchecked date is an absent value. The quick buttons only emit quickChosen() and leave the
 * dates as they are. SetPeriod raises m_updating while it fills the controls, and the handlers
 * connected in the constructor look at that flag before they emit changed().
 */
#include "app/period_picker.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/qt_journey_dialogs.h"

namespace {

QDate ToQDate(const CDate& d) { return QDate(d.year, d.month, d.day); }
CDate FromQDate(const QDate& d) { return CDate{d.year(), d.month(), d.day()}; }

} // namespace

CPeriodPicker::CPeriodPicker(const CDate& today, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("period"));
    m_fromOn = new QCheckBox(QStringLiteral("&Od:"), this);
    m_from = new CDatePicker(this);
    m_toOn = new QCheckBox(QStringLiteral("&Do:"), this);
    m_to = new CDatePicker(this);
    for (CDatePicker* e : {m_from, m_to}) {
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        e->setDateRange(QDate(1900, 1, 1), QDate(9999, 12, 31));
        e->setDate(ToQDate(today));
        e->setEnabled(false);
    }
    m_fromOn->setObjectName(QStringLiteral("fromOn"));
    m_toOn->setObjectName(QStringLiteral("toOn"));
    m_from->setObjectName(QStringLiteral("from"));
    m_to->setObjectName(QStringLiteral("to"));
    m_from->setAccessibleName(QStringLiteral("Datum od"));
    m_to->setAccessibleName(QStringLiteral("Datum do"));

    m_datesRow = new QHBoxLayout;
    m_datesRow->addWidget(m_fromOn);
    m_datesRow->addWidget(m_from);
    m_datesRow->addSpacing(12);
    m_datesRow->addWidget(m_toOn);
    m_datesRow->addWidget(m_to);
    m_datesRow->addSpacing(12);

    m_quickRow = new QHBoxLayout;
    m_quickRow->setSpacing(6);
    const struct {
        const char* text;
        const char* name;
        QuickPeriod choice;
    } quicks[] = {
        {"Te&nto měsíc", "thisMonth", QuickPeriod::ThisMonth}, {"&Minulý měsíc", "lastMonth", QuickPeriod::LastMonth},
        {"Tento &rok", "thisYear", QuickPeriod::ThisYear},     {"Minulý ro&k", "lastYear", QuickPeriod::LastYear},
        {"&Vše", "all", QuickPeriod::All},
    };
    for (const auto& q : quicks) {
        auto* b = new QPushButton(QString::fromUtf8(q.text), this);
        b->setObjectName(QString::fromLatin1(q.name));
        b->setAutoDefault(false);
        // Room around the text whatever the font and resolution.
        const QFontMetrics fm(b->font());
        // text() returns a copy, so remove() takes the ampersand of the shortcut out of the
        // measured text only, not off the button.
        b->setMinimumWidth(fm.horizontalAdvance(b->text().remove(QLatin1Char('&'))) + 3 * fm.averageCharWidth());
        // Copied out of the local array, because the lambda runs long after the constructor has
        // returned.
        const QuickPeriod choice = q.choice;
        connect(b, &QPushButton::clicked, this, [this, choice] { emit quickChosen(choice); });
        m_quickRow->addWidget(b);
        m_quickButtons << b;
    }

    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addLayout(m_datesRow);
    rows->addLayout(m_quickRow);

    // This handler also runs while m_updating is set: the date fields still follow their boxes,
    // only the signal is held back.
    for (QCheckBox* c : {m_fromOn, m_toOn})
        connect(c, &QCheckBox::toggled, this, [this] {
            m_from->setEnabled(m_fromOn->isChecked());
            m_to->setEnabled(m_toOn->isChecked());
            if (!m_updating)
                emit changed();
        });
    for (CDatePicker* e : {m_from, m_to})
        connect(e, &QDateEdit::dateChanged, this, [this] {
            if (!m_updating)
                emit changed();
        });
}

void CPeriodPicker::SetPeriod(const SummaryPeriod& p)
{
    // Covers all the setters below. Without it, a period closed at both ends, put into unchecked
    // controls, could emit changed() four times: twice from the boxes and twice from the dates.
    m_updating = true;
    m_fromOn->setChecked(p.from.has_value());
    m_toOn->setChecked(p.to.has_value());
    m_from->setEnabled(p.from.has_value());
    m_to->setEnabled(p.to.has_value());
    // An open end keeps the date its picker last showed, so checking the box later starts from
    // there.
    if (p.from)
        m_from->setDate(ToQDate(*p.from));
    if (p.to)
        m_to->setDate(ToQDate(*p.to));
    m_updating = false;
}

// Returns the dates as they stand; a start later than the end is passed on unchanged.
SummaryPeriod CPeriodPicker::Period() const
{
    SummaryPeriod p;
    if (m_fromOn->isChecked())
        p.from = FromQDate(m_from->date());
    if (m_toOn->isChecked())
        p.to = FromQDate(m_to->date());
    return p;
}

QList<QWidget*> CPeriodPicker::DateControls() const { return {m_fromOn, m_from, m_toOn, m_to}; }
