#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "model/car.h"
#include "model/text.h"
#include "view/qt_list_font.h"
#include "view/qt_painter_surface.h"

namespace {

QGuiApplication& App()
{
    static int argc = 1;
    static char name[] = "test_view";
    static char* argv[] = {name, nullptr};
    // Never destroyed: destroyed among the statics at exit, after the font
    // caches it owns, it crashed the program on Windows.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return *app;
}

QColor C(int r, int g, int b) { return QColor(r, g, b); }

TEST(CarRender, BandsAndGridOnAnImage)
{
    App();
    CCar car;
    std::int32_t s = 0;
    ASSERT_TRUE(StartFromLocal(2024, 3, 6, 9, 0, s));
    const unsigned char types[] = {'B', 'P', 'S', 'J', 'B'};
    for (int i = 0; i < 5; ++i) {
        auto j = std::make_unique<CJourney>(s + i);
        j->m_type = types[i];
        j->m_destination = "Brno";
        j->m_driver = "Novak";
        j->m_distance = 12;
        j->m_duration = 30;
        car.InsertSorted(std::move(j));
    }
    car.m_selected = 4;

    QImage image(700, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    int height = 0;
    {
        QPainter painter(&image);
        painter.setFont(ListFont());
        CQtPainterSurface dc(painter);
        height = car.Draw(dc);
    }
    EXPECT_EQ(height, 16 * 5 + 37);

    // A point of each row's band that no text covers (between the driver and
    // the distance), in the middle of the row.
    auto at = [&](int row) { return image.pixelColor(400, 30 + 16 * row + 8); };
    EXPECT_EQ(at(0), C(250, 150, 250));
    EXPECT_EQ(at(1), C(200, 200, 250));
    EXPECT_EQ(at(2), C(150, 255, 150));
    EXPECT_EQ(at(3), C(255, 255, 255));
    EXPECT_EQ(at(4), C(100, 100, 200));
    // The band reaches from x = 5 to the right border, over the top and bottom
    // pixel rows of the row.
    EXPECT_EQ(image.pixelColor(5, 30), C(250, 150, 250));
    EXPECT_EQ(image.pixelColor(694, 45), C(250, 150, 250));
    EXPECT_EQ(image.pixelColor(4, 38), C(255, 255, 255));
    // Grid: the frame, the header line, a column line and the bottom line.
    EXPECT_EQ(image.pixelColor(300, 1), C(0, 0, 0));
    EXPECT_EQ(image.pixelColor(300, 25), C(0, 0, 0));
    EXPECT_EQ(image.pixelColor(45, 40), C(0, 0, 0));
    EXPECT_EQ(image.pixelColor(695, 100), C(0, 0, 0));
    EXPECT_EQ(image.pixelColor(300, 16 * 5 + 35), C(0, 0, 0));
    EXPECT_EQ(image.pixelColor(300, 16 * 5 + 36), C(255, 255, 255));
}

// A duration longer than the column ("1066:45", 64,005 minutes) is drawn
// within the right border on screen, as are the shorter ones, and printed
// within the page's right line.
TEST(CarRender, ALongDurationStaysWithinTheRightBorder)
{
#ifdef _WIN32
    // Pixel places measured with the fonts of the Linux build: Qt's
    // offscreen platform under Wine measures the same text otherwise.
    GTEST_SKIP() << "pixel layout checked on Linux";
#endif
    App();
    CCar car;
    std::int32_t s = 0;
    ASSERT_TRUE(StartFromLocal(2024, 3, 6, 9, 0, s));
    const std::uint32_t minutes[] = {59999, 64005, 6000000};
    for (int i = 0; i < 3; ++i) {
        auto j = std::make_unique<CJourney>(s + i);
        j->m_type = 'J';
        j->m_duration = minutes[i];
        car.InsertSorted(std::move(j));
    }
    QImage image(760, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(ListFont());
        CQtPainterSurface dc(painter);
        car.Draw(dc);
    }
    for (int row = 0; row < 3; ++row) {
        int inkLeft = 0; // dark pixels in the duration cell: the text is drawn
        for (int y = 30 + 16 * row; y < 46 + 16 * row; ++y) {
            for (int x = 696; x < 760; ++x)
                ASSERT_EQ(image.pixelColor(x, y), QColor(255, 255, 255)) << "row " << row << " x " << x;
            for (int x = 655; x < 695; ++x)
                inkLeft += image.pixelColor(x, y).lightness() < 128;
        }
        EXPECT_GT(inkLeft, 10) << "row " << row;
    }

    // The printer's surface: the same, on a page 1/300 inch a unit.
    QImage page(2400, 400, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(36);
        painter.setFont(font);
        CQtPainterSurface dc(painter);
        dc.TextOutWithin(2130, 130, 2270, "1066:45");
        dc.TextOutWithin(2130, 180, 2270, "10:45"); // fits: as TextOut writes it
    }
    for (int y = 130; y < 230; ++y)
        for (int x = 2270; x < 2400; ++x)
            ASSERT_EQ(page.pixelColor(x, y), QColor(255, 255, 255)) << x << "," << y;
}

TEST(CarRender, ListFontFitsARow)
{
    App();
    const QFontMetrics fm(ListFont());
    EXPECT_LE(fm.height(), 16);
    EXPECT_GE(fm.height(), 11);
}

TEST(CarRender, AVeryLongTextGivesTheSamePictureAsWhole)
{
    // Only the part of a text that can show is laid out; the picture must be
    // the one the whole text gives, scrolled, scaled or on a narrow surface.
    App();
    std::string text;
    for (int i = 0; text.size() < 30000; ++i)
        text += "Brno, Hlavn\xED n\xE1" "dra\x9E\xED " + std::to_string(i) + " ";
    struct Case {
        const char* name;
        int width;
        QTransform transform;
        int x;
    };
    const Case cases[] = {
        {"plain", 900, QTransform(), 55},
        {"scrolled", 900, QTransform::fromTranslate(-300, -2), 285},
        {"scaled down", 900, QTransform::fromScale(0.25, 0.5), 515},
        {"narrow", 60, QTransform(), 55},
        {"starting past the edge", 200, QTransform(), 400},
    };
    for (const Case& c : cases) {
        QImage clipped(c.width, 40, QImage::Format_RGB32), whole(c.width, 40, QImage::Format_RGB32);
        clipped.fill(Qt::white);
        whole.fill(Qt::white);
        {
            QPainter painter(&clipped);
            painter.setFont(ListFont());
            painter.setTransform(c.transform);
            CQtPainterSurface dc(painter);
            dc.SetBkColor({150, 255, 150});
            dc.SetTextColor({255, 0, 0});
            dc.TextOut(c.x, 5, text);
        }
        {
            QPainter painter(&whole);
            painter.setFont(ListFont());
            painter.setTransform(c.transform);
            const QString s = QString::fromStdString(Cp1250ToUtf8(text));
            const QFontMetrics fm(painter.font(), painter.device());
            painter.fillRect(QRect(c.x, 5, fm.horizontalAdvance(s), fm.height()), QColor(150, 255, 150));
            painter.setPen(QColor(255, 0, 0));
            painter.drawText(QPoint(c.x, 5 + fm.ascent()), s);
        }
        EXPECT_TRUE(clipped == whole) << c.name;
    }
}

} // namespace
