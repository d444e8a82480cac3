#include "app/about_dlg.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include "res/icons.h"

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
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    const DialogUnits du(font());
    setFixedSize(du.Rect(0, 0, 228, 52).size());

    auto* icon = new QLabel(this);
    const QRect iconBox = du.Rect(11, 17, 21, 20);
    const int side = std::min(iconBox.width(), iconBox.height());
    icon->setPixmap(AppIcon().pixmap(QSize(side, side)));
    icon->setGeometry(iconBox.x(), iconBox.y(), side, side);

    auto* name = new QLabel(QStringLiteral("Jizdopis verze 2.0b"), this);
    name->setObjectName(QStringLiteral("version"));
    name->setGeometry(du.Rect(40, 10, 119, 8).adjusted(0, 0, 0, 2));
    auto* text = new QLabel(QStringLiteral("Správa cest systému Stopovnik 2."), this);
    text->setGeometry(du.Rect(39, 20, 120, 8).adjusted(0, 0, 0, 2));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(du.Rect(165, 18, 50, 14));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
