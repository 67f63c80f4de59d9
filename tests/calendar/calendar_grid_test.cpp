/*
 * Checks how calendar_grid() lays out a month: the cells of its first and last day, the
 * highlighted days, and an impossible month. describe() turns a grid into one line of text, which
 * the checks count in and a failure prints.
 */
#include "calendar/calendar_grid.h"

#include <QDate>
#include <QStringList>

#include <gtest/gtest.h>

namespace vestra {
namespace {

// Cells as "index:day" for the days shown, a '*' after highlighted ones.
QString describe(const CalendarGrid &grid)
{
    QStringList shown;
    for (int cell = 0; cell < kCalendarCells; ++cell) {
        // Day 0 marks a cell outside the month.
        const CalendarCell &c = grid[static_cast<std::size_t>(cell)];
        if (c.day != 0)
            shown.append(
                QStringLiteral("%1:%2%3").arg(cell).arg(c.day).arg(c.highlighted ? u"*" : u""));
    }
    return shown.join(u' ');
}

TEST(CalendarGrid, DaysStandUnderTheirWeekdaysAndLogDaysAreHighlighted)
{
    struct Case
    {
        int year, month;
        QSet<int> logs;
        int first_cell, last_cell;
    };
    // 1 March 2008 is a Saturday, 1 April 2008 a Tuesday, 1 February 2009 a Sunday.
    for (const Case &c : {Case{2008, 3, {1, 31}, 6, 36}, Case{2008, 4, {}, 2, 31},
                          Case{2009, 2, {28}, 0, 27}, Case{2008, 2, {}, 5, 33}}) {
        // March 2008 starts on a Saturday, cell 6 of a week that begins on Sunday, so its 31st
        // stands in cell 6 + 30 = 36.
        const CalendarGrid grid = calendar_grid(c.year, c.month, c.logs);
        const QString text = describe(grid);
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.startsWith(QStringLiteral("%1:1").arg(c.first_cell)));
        const QDate first(c.year, c.month, 1);
        EXPECT_EQ(grid[static_cast<std::size_t>(c.last_cell)].day, first.daysInMonth());
        // Single spaces separate the entries, so their count plus one is the number of days shown.
        EXPECT_EQ(text.count(u' ') + 1, first.daysInMonth());
        EXPECT_EQ(text.count(u'*'), c.logs.size());
        for (int day : c.logs)
            EXPECT_TRUE(grid[static_cast<std::size_t>(c.first_cell + day - 1)].highlighted);
    }
    EXPECT_EQ(describe(calendar_grid(2008, 13, {1})), QString());
    // Cell 41 is 5 * 7 + 6, the last column of the sixth week.
    EXPECT_TRUE(is_weekend_cell(0) && is_weekend_cell(6) && is_weekend_cell(41));
    EXPECT_FALSE(is_weekend_cell(1) || is_weekend_cell(5) || is_weekend_cell(7 + 3));
}

} // namespace
} // namespace vestra
