#pragma once
#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>

// Dialog units of a dialog's font, for laying out a dialog as its template
// gives it: a quarter of the average character width across, an eighth of
// the character height down.
class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font)
    {
        const QFontMetrics fm(font);
        const QString alphabet =
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        m_x = (fm.horizontalAdvance(alphabet) / 26 + 1) / 2;
        m_y = fm.height();
    }
    QRect Rect(int x, int y, int w, int h) const
    {
        return QRect(X(x), Y(y), X(x + w) - X(x), Y(y + h) - Y(y));
    }
    int X(int dlu) const { return (dlu * m_x + 2) / 4; }
    int Y(int dlu) const { return (dlu * m_y + 4) / 8; }

private:
    int m_x = 6, m_y = 13;
};
