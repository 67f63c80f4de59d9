/*
 * Drives the calendar dialog against a temporary clip folder and a clock fixed at 20 March 2025.
 * The dialog works on the fixture's own date variable, so a test sets it before construction to
 * choose the opening month and reads it afterwards to see the picked day. Grid cells are looked up
 * by object name and count from 0 at the top-left Sunday.
 */
#include "common/clock.h"
#include "replay/calendar1.h"
#include "tests/support/files.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

class Calendar1Test : public ::testing::Test
{
protected:
    // One byte of content is enough: the day is marked because of the file name, 250305 being 5
    // March 2025.
    void SetUp() override { testing::write_bytes(dir.filePath(u"250305-101500-M.hgd"_s), "x"); }
    QLabel *cell(calendar1 &calendar, int index)
    {
        return calendar.findChild<QLabel *>(u"Label8_"_s + QString::number(index));
    }

    QTemporaryDir dir;
    FakeClock clock{QDateTime(QDate(2025, 3, 20), QTime(9, 0))};
    // Must follow clock, which it takes as its argument; reverse destruction then ends the
    // override before the clock itself goes.
    ScopedClock use_clock{clock};
    // Starts as a null QDate, which makes the dialog open on the clock's today and write that date
    // back here.
    QDate sel_date;
};

TEST_F(Calendar1Test, OpensOnTodayWithClipDaysOnYellowCells)
{
    calendar1 calendar(sel_date, dir.path());
    EXPECT_EQ(sel_date, QDate(2025, 3, 20));
    EXPECT_TRUE(calendar.windowTitle().isEmpty());
    EXPECT_EQ(calendar.findChild<QLineEdit *>(u"Text1"_s)->text(), u"2025");
    EXPECT_EQ(calendar.findChild<QComboBox *>(u"Combo1"_s)->currentText(), u"3");
    EXPECT_EQ(calendar.findChild<QComboBox *>(u"Combo1"_s)->count(), 12);

    // March 2025 starts on a Saturday: days in cells 6 to 36.
    EXPECT_EQ(cell(calendar, 5)->text(), u"");
    EXPECT_EQ(cell(calendar, 6)->text(), u"1");
    EXPECT_EQ(cell(calendar, 36)->text(), u"31");
    EXPECT_EQ(cell(calendar, 37)->text(), u"");
    EXPECT_TRUE(cell(calendar, 10)->autoFillBackground()); // the 5th has a clip
    EXPECT_EQ(cell(calendar, 10)->palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_FALSE(cell(calendar, 11)->autoFillBackground()); // the 6th has none
    // Cells 13 and 14 are Saturday the 8th and Sunday the 9th, so weekends are red; Monday the
    // 10th is black.
    EXPECT_EQ(cell(calendar, 13)->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(cell(calendar, 14)->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(cell(calendar, 15)->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(Calendar1Test, OpensOnTheDayLastPickedAndEmptyCellsDoNothing)
{
    sel_date = QDate(2024, 2, 10);
    calendar1 calendar(sel_date, dir.path());
    calendar.show();
    EXPECT_EQ(calendar.findChild<QComboBox *>(u"Combo1"_s)->currentText(), u"2");
    EXPECT_EQ(cell(calendar, 4)->text(), u"1"); // 1 February 2024 was a Thursday

    // Cell 40 would be day 37 (40 - 4 + 1), past the end of February, so the click must neither
    // close the dialog nor change the date.
    QTest::mouseClick(cell(calendar, 40), Qt::LeftButton);
    EXPECT_TRUE(calendar.isVisible());
    EXPECT_EQ(sel_date, QDate(2024, 2, 10));

    // 32 - 4 + 1 = 29, the leap day.
    QTest::mouseClick(cell(calendar, 32), Qt::LeftButton);
    EXPECT_FALSE(calendar.isVisible());
    EXPECT_EQ(calendar.result(), QDialog::Accepted);
    EXPECT_EQ(sel_date, QDate(2024, 2, 29));
}

TEST_F(Calendar1Test, YearButtonsAndMonthListRefillTheGrid)
{
    calendar1 calendar(sel_date, dir.path());
    calendar.findChild<QToolButton *>(u"Command1"_s)->click();
    EXPECT_EQ(calendar.findChild<QLineEdit *>(u"Text1"_s)->text(), u"2026");
    EXPECT_EQ(cell(calendar, 0)->text(), u"1"); // March 2026 starts on a Sunday
    // Cell 4 is now 5 March 2026; the clip is from 2025, so the year counts as well as the month
    // and day.
    EXPECT_FALSE(cell(calendar, 4)->autoFillBackground());

    calendar.findChild<QToolButton *>(u"Command2"_s)->click();
    auto *months = calendar.findChild<QComboBox *>(u"Combo1"_s);
    months->setCurrentIndex(3);
    // setCurrentIndex does not emit activated, which Qt reserves for a user's choice, so the test
    // emits it by hand. Index 3 is the fourth month, April.
    emit months->activated(3);
    EXPECT_EQ(cell(calendar, 2)->text(), u"1"); // April 2025 starts on a Tuesday
    EXPECT_EQ(cell(calendar, 31)->text(), u"30");
    // This cell held 27 March before the refill, so old text has to be cleared.
    EXPECT_EQ(cell(calendar, 32)->text(), u"");

    // With the 1st in cell 2, cell 20 is day 20 - 2 + 1 = 19.
    calendar.click_cell(20);
    EXPECT_EQ(sel_date, QDate(2025, 4, 19));
}

} // namespace
} // namespace vestra
