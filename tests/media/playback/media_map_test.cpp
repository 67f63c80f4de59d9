/*
 * Checks the arithmetic that turns times of a period into pixels of a strip and back, the spans
 * and marks made from lists of recordings and events, and the conversion of packed colour numbers
 * with a palette. A map is built for a period with its recordings, and events are added
 * afterwards.
 */
#include "media/playback/media_map.h"

#include <gtest/gtest.h>

namespace vestra {
namespace {

TEST(MediaMap, TimesAndPixelsOfAStrip)
{
    // Both ends belong to the period, so it holds 10 000 ms and each of ten pixels stands for
    // 1000. Times and pixels outside are clamped to the strip.
    const MediaMap ten_seconds(0, 9999);
    const struct
    {
        qint64 time_ms;
        int x;
    } to_x[] = {{0, 0}, {999, 0}, {1000, 1}, {5500, 5}, {9999, 9}, {-5, 0}, {20000, 9}};
    for (const auto &c : to_x)
        EXPECT_EQ(ten_seconds.x_of(c.time_ms, 10), c.x) << c.time_ms;
    const struct
    {
        int x;
        qint64 time_ms;
    } to_time[] = {{0, 0}, {1, 1000}, {9, 9000}, {10, 9000}, {-1, 0}};
    for (const auto &c : to_time)
        EXPECT_EQ(ten_seconds.time_at(c.x, 10), c.time_ms) << c.x;

    // Strips that do not divide the period: each pixel's first time lies in
    // that pixel and the millisecond before it in the pixel before.
    for (const auto &[start, end, width] :
         {std::tuple{0LL, 999LL, 3}, std::tuple{1'700'000'000'000LL, 1'700'086'399'999LL, 977},
          std::tuple{5LL, 11LL, 7}}) {
        // In the day-long case an offset of up to 86 399 999 times 977 pixels needs more than 32
        // bits. The last case has seven milliseconds for seven pixels, one each.
        const MediaMap map(start, end);
        for (int x = 0; x < width; ++x) {
            ASSERT_EQ(map.x_of(map.time_at(x, width), width), x) << width << " " << x;
            if (x > 0) {
                ASSERT_EQ(map.x_of(map.time_at(x, width) - 1, width), x - 1) << width << " " << x;
            }
        }
        EXPECT_EQ(map.time_at(0, width), start);
        EXPECT_EQ(map.x_of(end, width), width - 1);
    }

    EXPECT_TRUE(MediaMap().empty());
    EXPECT_EQ(MediaMap().x_of(100, 50), 0);
}

TEST(MediaMap, RecordingsAndEventsFromTheListsCoverAtLeastAPixel)
{
    // An hour from 1 000 000 s, with two recordings and two events.
    const std::uint32_t base = 1'000'000;
    const auto parts = [&](int s) { return time_parts(base + s); };
    const QList<IntervalRow> rows{{{parts(0), parts(599)}, 1, 0, 4},
                                  {{parts(1800), parts(1801)}, 3, 512, 1}};
    EventRow input{{{parts(10), parts(10)}}, eEventInput, 2};
    EventRow motion{{{parts(1800), parts(1801)}}, eEventMotion, 3};
    // The lists count whole seconds with both ends included, so a last second of 3599 ends at 3
    // 599 999 ms.
    MediaMap map = MediaMap::of_period({base, base + 3599}, rows);
    map.add_events({input, motion});

    const qint64 ms = qint64(base) * 1000;
    EXPECT_EQ(map.start_ms(), ms);
    EXPECT_EQ(map.end_ms(), ms + 3'599'999);
    EXPECT_EQ(map.spans(),
              (QList<MapSpan>{{ms, ms + 599'999, 1}, {ms + 1'800'000, ms + 1'801'999, 3}}));
    EXPECT_EQ(map.marks(), (QList<MapMark>{{ms + 10'000, ms + 10'999, eEventInput, 2},
                                           {ms + 1'800'000, ms + 1'801'999, eEventMotion, 3}}));

    // 360 pixels: 10 s each.
    EXPECT_EQ(map.run_of(map.spans()[0].start_ms, map.spans()[0].end_ms, 360), (PixelRun{0, 59}));
    // The mark runs from 10 000 to 10 999 ms after the start, all within pixel 1.
    EXPECT_EQ(map.run_of(map.marks()[0].start_ms, map.marks()[0].end_ms, 360), (PixelRun{1, 1}));
    EXPECT_EQ(map.run_of(map.spans()[1].start_ms, map.spans()[1].end_ms, 360),
              (PixelRun{180, 180}));

    // Offsets around the ends of the recordings: 599 999 is the last millisecond of the first one,
    // and 600 000 already lies in the gap.
    const struct
    {
        qint64 offset_ms;
        int kind; // 0: nothing recorded then
    } at[] = {{0, 1},         {599'999, 1},   {600'000, 0}, {1'799'999, 0},
              {1'801'500, 3}, {1'802'000, 0}, {-1, 0},      {3'600'000, 0}};
    for (const auto &c : at) {
        const auto span = map.span_at(ms + c.offset_ms);
        EXPECT_EQ(span ? span->kind : 0, c.kind) << c.offset_ms;
    }
}

TEST(MediaMap, OleColoursAreBgrOrSystemColoursOfThePalette)
{
    QPalette palette;
    const QPalette::ColorRole roles[] = {QPalette::Dark, QPalette::Base, QPalette::Window,
                                         QPalette::Button, QPalette::Highlight};
    // Each role gets its own colour, so a wrong role is noticed; the 1 added to blue keeps the
    // first from being plain black.
    for (int i = 0; i < 5; ++i)
        palette.setColor(roles[i], QColor(10 * i, 20 * i, 30 * i + 1));
    // Without the top bit the lowest byte is red: 0x00123456 gives red 0x56, green 0x34, blue
    // 0x12. With it the low bits number a system colour, and an unknown number falls back to the
    // window colour.
    const struct
    {
        quint32 ole;
        QColor expected;
    } cases[] = {
        {0x000000ffu, QColor(255, 0, 0)},
        {0x00ff0000u, QColor(0, 0, 255)},
        {0x00123456u, QColor(0x56, 0x34, 0x12)},
        {0x80000001u, palette.color(QPalette::Dark)},   // the desktop
        {0x80000005u, palette.color(QPalette::Base)},   // a window's inside
        {0x8000000fu, palette.color(QPalette::Button)}, // a button's face
        {0x8000000du, palette.color(QPalette::Highlight)},
        {0x80000063u, palette.color(QPalette::Window)}, // no such system colour
    };
    for (const auto &c : cases)
        EXPECT_EQ(ole_color(c.ole, palette), c.expected) << std::hex << c.ole;
}

} // namespace
} // namespace vestra
