// A right click on a row of the list view opens the information dialog of
// that row's journey, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "doc/doc_file.h"
#include "doc/jizdopis_doc.h"
#include "dialogs/qt_dialogs.h"
#include "dialogs/qt_journey_dialogs.h"
#include "model/car.h"
#include "view/qt_jizdopis_view.h"

#include "support/qt_test_app.h"
namespace {

[[maybe_unused]] ::testing::Environment* const g_qt =
    ::testing::AddGlobalTestEnvironment(new testenv::QtAppEnvironment);

// No file is read or written here.
class NoFiles : public IDocumentFile {
public:
    FileResult Load(const std::string&, std::unique_ptr<CCar>&) override
    {
        return {FileResult::CannotOpen, "no", {}, {}};
    }
    FileResult Save(const std::string&, CCar&, const std::function<void(const std::string&)>&) override
    {
        return {FileResult::CannotOpen, "no", {}, {}};
    }
};

// Right-clicks the view at a viewport point and returns the number line of
// the information dialog that opened, or an empty text when none did.
QString RightClickNumber(CJizdopisView& view, QPoint at)
{
    QString number;
    bool opened = false;
    QTimer::singleShot(0, [&]() {
        auto* dialog = dynamic_cast<CInfoJourney*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        opened = true;
        number = dialog->m_number->text();
        QTest::mouseClick(dialog->m_ok, Qt::LeftButton);
    });
    QTest::mouseClick(view.viewport(), Qt::RightButton, Qt::NoModifier, at);
    // A click that opens nothing leaves the timer to run here.
    QApplication::processEvents();
    return opened ? number : QString();
}

TEST(ViewInfo, RightClickOnARowOpensItsInformation)
{
    NoFiles files;
    CJizdopisDoc doc(files);
    doc.OnNewDocument();
    CCar& car = *doc.m_car;
    std::int32_t start = 0;
    ASSERT_TRUE(StartFromLocal(2024, 4, 1, 8, 0, start));
    for (int i = 0; i < 130; ++i) {
        auto j = std::make_unique<CJourney>(start + 90 * i);
        j->m_type = 'J';
        j->m_destination = "Cesta " + std::to_string(i + 1);
        car.InsertSorted(std::move(j));
    }
    car.Recount();
    car.NextPage();
    ASSERT_EQ(car.m_first, 100);

    CJizdopisView view(doc);
    auto dialogs = CreateQtDialogRunner(&view);
    doc.SetDialogRunner(dialogs.get());
    view.resize(720, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.OnInitialUpdate();
    view.repaint();

    // Row 4 of the second page: journey 105.
    EXPECT_EQ(RightClickNumber(view, QPoint(200, 30 + 16 * 4 + 5)), QStringLiteral("Číslo cesty: 105"));
    // y = 30 is already row 0.
    EXPECT_EQ(RightClickNumber(view, QPoint(50, 30)), QStringLiteral("Číslo cesty: 101"));
    // The header and the space below the last journey open nothing.
    EXPECT_EQ(RightClickNumber(view, QPoint(50, 10)), QString());
    EXPECT_EQ(car.m_selected, -1) << "a right click selects nothing";

    EXPECT_EQ(RightClickNumber(view, QPoint(200, 30 + 16 * 30 + 2)), QString());
    EXPECT_EQ(RightClickNumber(view, QPoint(200, 30 + 16 * 29 + 2)), QStringLiteral("Číslo cesty: 130"));

    // Scrolled down, the click's point counts from the top of the table.
    view.resize(720, 300);
    QApplication::processEvents();
    view.ScrollToPosition(QPoint(0, 48));
    ASSERT_EQ(view.GetScrollPosition().y(), 48);
    EXPECT_EQ(RightClickNumber(view, QPoint(200, 30 + 16 * 4 + 5 - 48)), QStringLiteral("Číslo cesty: 105"));
    doc.SetDialogRunner(nullptr);
}

} // namespace
