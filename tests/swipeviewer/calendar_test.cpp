/*
 * Drives the calendar window through its real controls and checks the grid of day cells, the
 * marked days and the date it hands back. Each test opens the window on a date variable of its
 * own, and the fixture supplies the lookup of marked days while recording every month asked for.
 * Cells are numbered row by row with Sunday first, so the expected cell numbers follow from the
 * weekday of the 1st.
 */
#include "common/clock.h"
#include "swipeviewer/calendar.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

class CalendarWindow : public ::testing::Test
{
protected:
    // The window reports the picked day through sel_date, so the caller's variable must outlive
    // it.
    std::unique_ptr<calendar> open(QDate &sel_date)
    {
        // March 2008 alone has marked days, the 1st and the 31st, which puts one in the first row
        // and one in the last.
        auto window = std::make_unique<calendar>(sel_date, [this](int year, int month) {
            asked.append(QStringLiteral("%1-%2").arg(year).arg(month));
            return year == 2008 && month == 3 ? QSet<int>{1, 31} : QSet<int>{};
        });
        window->show();
        return window;
    }
    // Throws on a missing control, so the test fails with its name instead of using a null
    // pointer.
    template <typename T> static T *find(calendar &window, const QString &name)
    {
        T *child = window.findChild<T *>(name);
        if (!child)
            throw std::runtime_error("no control " + name.toStdString());
        return child;
    }
    static QLabel *cell(calendar &window, int n)
    {
        return find<QLabel>(window, QStringLiteral("Label8_%1").arg(n));
    }
    static QString row_texts(calendar &window, int row)
    {
        QStringList texts;
        for (int n = row * 7; n < row * 7 + 7; ++n)
            texts.append(cell(window, n)->text());
        return texts.join(u',');
    }

    QStringList asked;
};

TEST_F(CalendarWindow, OpensOnTheSelectedMonthAndClearsTheSixthRowForAShorterMonth)
{
    QDate sel_date(2008, 3, 20);
    auto window = open(sel_date);
    EXPECT_EQ(window->windowTitle(), u"Form1");
    EXPECT_EQ(find<QLineEdit>(*window, u"Text1"_s)->text(), u"2008");
    EXPECT_EQ(find<QComboBox>(*window, u"Combo1"_s)->currentText(), u"3");
    EXPECT_EQ(asked, QStringList{u"2008-3"_s});
    // 1 March 2008 is a Saturday, cell 6, so day d is in cell d + 5 and the 30th and 31st reach
    // cells 35 and 36.
    EXPECT_EQ(row_texts(*window, 5), u"30,31,,,,,");
    // Cells 6 and 36 hold the marked days; cell 7 holds the 2nd, which is not marked.
    EXPECT_TRUE(cell(*window, 6)->autoFillBackground());
    EXPECT_TRUE(cell(*window, 36)->autoFillBackground());
    EXPECT_FALSE(cell(*window, 7)->autoFillBackground());
    // Cell 0 is in the Sunday column and 13 in the Saturday column (13 % 7 = 6); both are red,
    // even where the cell is empty.
    EXPECT_EQ(cell(*window, 0)->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(cell(*window, 13)->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(cell(*window, 1)->palette().color(QPalette::WindowText), QColor(Qt::black));

    auto *months = find<QComboBox>(*window, u"Combo1"_s);
    months->setCurrentIndex(3);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the test
    // emits it.
    emit months->activated(3);
    // 1 April 2008 is a Tuesday, cell 2, so its 30 days end in cell 31 and the sixth row must lose
    // March's 30 and 31.
    EXPECT_EQ(row_texts(*window, 0), u",,1,2,3,4,5");
    EXPECT_EQ(row_texts(*window, 5), u",,,,,,");
    for (int n = 0; n < kCalendarCells; ++n)
        EXPECT_FALSE(cell(*window, n)->autoFillBackground()) << n;
}

TEST_F(CalendarWindow, YearButtonsAndTypingKeepTheMonthAndANonNumberStopsTheButtons)
{
    QDate sel_date(2008, 3, 20);
    auto window = open(sel_date);
    auto *year = find<QLineEdit>(*window, u"Text1"_s);
    find<QPushButton>(*window, u"Command1"_s)->click();
    EXPECT_EQ(year->text(), u"2009");
    EXPECT_EQ(row_texts(*window, 0), u"1,2,3,4,5,6,7"); // 1 March 2009 is a Sunday
    find<QPushButton>(*window, u"Command2"_s)->click();
    find<QPushButton>(*window, u"Command2"_s)->click();
    EXPECT_EQ(year->text(), u"2007");
    // 2008-3 appears twice because stepping back asks for the marks again.
    EXPECT_EQ(asked, (QStringList{u"2008-3"_s, u"2009-3"_s, u"2008-3"_s, u"2007-3"_s}));

    year->selectAll();
    QTest::keyClicks(year, u"abc"_s);
    // A year that is no number blanks the grid, so the button has nothing to count from and a
    // click finds no day.
    EXPECT_EQ(row_texts(*window, 0), u",,,,,,");
    find<QPushButton>(*window, u"Command1"_s)->click();
    EXPECT_EQ(year->text(), u"abc");
    QTest::mouseClick(cell(*window, 10), Qt::LeftButton);
    EXPECT_TRUE(window->isVisible());

    year->selectAll();
    QTest::keyClicks(year, u"2008"_s);
    EXPECT_EQ(cell(*window, 6)->text(), u"1");
}

TEST_F(CalendarWindow, ClickingADayPicksItAndAnEmptyCellDoesNothing)
{
    QDate sel_date;
    // The date starts out invalid, so the window takes today from the clock, which must be
    // installed before it opens.
    FakeClock clock(QDateTime(QDate(2008, 3, 20), QTime(9, 0)));
    ScopedClock installed(clock);
    auto window = open(sel_date);
    EXPECT_EQ(sel_date, QDate(2008, 3, 20));
    EXPECT_EQ(find<QComboBox>(*window, u"Combo1"_s)->currentText(), u"3");

    // Cell 2 comes before the 1st in cell 6, so it is empty and the click must neither close the
    // window nor change the date.
    QTest::mouseClick(cell(*window, 2), Qt::LeftButton);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(sel_date, QDate(2008, 3, 20));

    QTest::mouseClick(cell(*window, 36), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(sel_date, QDate(2008, 3, 31));
}

} // namespace
} // namespace vestra
