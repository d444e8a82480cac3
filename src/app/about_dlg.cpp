#include "app/about_dlg.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include "dialogs/qt_frame.h"
#include "res/qt_icons.h"

namespace {
// Dialog units: a quarter of the average character width across, an eighth
// of the character height down.
struct DialogUnits {
    double x, y;
    explicit DialogUnits(const QFont& font)
    {
        const QFontMetrics fm(font);
        const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        x = fm.horizontalAdvance(alphabet) / 52.0 / 4.0;
        y = fm.height() / 8.0;
    }
    QRect Rect(int l, int t, int w, int h) const
    {
        return QRect(qRound(l * x), qRound(t * y), qRound(w * x), qRound(h * y));
    }
};
} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutDialog100"));
    setWindowTitle(QStringLiteral("About Jizdopis"));
    SetModalFrame(this);
    setModal(true);
    const DialogUnits du(font());
    setFixedSize(du.Rect(0, 0, 228, 52).size());

    auto* icon = new QLabel(this);
    const QRect iconBox = du.Rect(11, 17, 21, 20);
    const int side = std::min(iconBox.width(), iconBox.height());
    icon->setPixmap(AppIcon().pixmap(QSize(side, side)));
    icon->setGeometry(iconBox.x(), iconBox.y(), side, side);

    // The texts at the template's places and sizes; one that does not fit
    // in the font is widened just enough to show it whole.
    const auto place = [](QLabel* label, QRect r) {
        r.setWidth(std::max(r.width(), label->sizeHint().width()));
        label->setGeometry(r);
    };
    auto* name = new QLabel(QStringLiteral("Jizdopis verze 2.0b"), this);
    name->setObjectName(QStringLiteral("version"));
    place(name, du.Rect(40, 10, 119, 8));
    auto* text = new QLabel(QStringLiteral("Správa cest systému Stopovnik 2."), this);
    text->setObjectName(QStringLiteral("purpose"));
    place(text, du.Rect(39, 20, 105, 8));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(du.Rect(165, 18, 50, 14));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
