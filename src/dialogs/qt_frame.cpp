#include "dialogs/qt_frame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QTimer>
#include <QWidget>
#include <QString>

#include <algorithm>

namespace {

class CMinimizeGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::WindowStateChange || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || !w->isMinimized())
            return false;
        if (w->windowType() != Qt::Dialog && !QApplication::activeModalWidget())
            return false;
        if (!m_pending) {
            m_pending = true;
            QTimer::singleShot(0, this, [this] { RestoreAll(); });
        }
        return false;
    }

private:
    void RestoreAll()
    {
        m_pending = false;
        // Main windows first, so that the dialogs come up over them.
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (int pass = 0; pass < 2; ++pass) {
            for (QWidget* w : windows) {
                if (!w->isVisible() || !w->isMinimized() || (w->windowType() == Qt::Dialog) != (pass == 1))
                    continue;
                w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
                w->show();
            }
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->raise();
            modal->activateWindow();
        }
    }

    bool m_pending = false;
};

} // namespace

void InstallMinimizeGuard(QObject* owner)
{
    qApp->installEventFilter(new CMinimizeGuard(owner));
}

void SetModalFrame(QWidget* dialog)
{
    const bool visible = dialog->isVisible();
    dialog->setWindowFlags(kModalFrameFlags);
    if (visible)
        dialog->show();
}

QString KeepPathsWhole(const QString& plain)
{
    static const QRegularExpression path(QStringLiteral("[^\\s]*[/\\\\][^\\s]*"));
    if (!path.match(plain).hasMatch())
        return plain;
    QString html;
    qsizetype at = 0;
    for (auto it = path.globalMatch(plain); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        html += plain.mid(at, m.capturedStart() - at).toHtmlEscaped();
        html += QStringLiteral("<span style=\"white-space:nowrap\">") + m.captured().toHtmlEscaped() +
                QStringLiteral("</span>");
        at = m.capturedEnd();
    }
    html += plain.mid(at).toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<p>") + html + QStringLiteral("</p>");
}

void SetMessageText(QMessageBox& box, const QString& plain)
{
    const QString text = KeepPathsWhole(plain);
    box.setTextFormat(text == plain ? Qt::PlainText : Qt::RichText);
    box.setText(text);
}

int CaptionWidth(const QWidget* window)
{
    // The window manager draws the caption in its own font, usually bold
    // and a little larger than the application's: measure generously, and
    // leave room for the window's icon, the close box and the borders.
    QFont font = QApplication::font();
    font.setBold(true);
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.15);
    const QFontMetrics fm(font);
    const int buttons = 3 * std::max(22, fm.height() + 6);
    return fm.horizontalAdvance(window->windowTitle()) + buttons + 2 * fm.averageCharWidth() + 24;
}

void PrepareMessageBox(QMessageBox& box)
{
    box.setWindowFlags(kModalFrameFlags);
    // Buttons with their text alone, as everywhere in the program.
    for (QAbstractButton* b : box.buttons())
        b->setIcon(QIcon());
    // A message box sizes itself to its layout: a spacer across the whole
    // layout keeps it at least as wide as the caption needs.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(CaptionWidth(&box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

void PlaceLabel(QLabel* label, const QRect& place, int right)
{
    label->setTextFormat(Qt::PlainText);
    int width = std::max(place.width(), label->sizeHint().width());
    int left = place.x();
    if (right > 0 && left + width > right) {
        // The template's own size may reach the control once rounded to
        // pixels: the room ends before the control in any case.
        const int room = std::min(place.width(), right - left);
        QFont font = label->font();
        // At most half a pixel closer per letter: the text stays easy to
        // read.
        width = std::max(room, label->sizeHint().width());
        for (int tenths = 1; tenths <= 5 && left + width > right; ++tenths) {
            font.setLetterSpacing(QFont::AbsoluteSpacing, -0.1 * tenths);
            label->setFont(font);
            width = std::max(room, label->sizeHint().width());
        }
        if (left + width > right)
            left = std::max(0, right - width);
    }
    label->setGeometry(left, place.y(), width, std::max(place.height(), label->sizeHint().height()));
}
