/*
 * Checks how the photo of a swipe is found by file name and how a run of numbered frames is
 * played. Each test puts files in a temporary folder, selects a row with show() and reads back the
 * picture's path, the details and the playing state. The files hold no real image, since just
 * their names and presence matter here.
 */
#include "swipeviewer/photo_show.h"
#include "tests/support/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// The hour has one digit while the photo names carry 080102, so a lookup with this row also needs
// the time padded to six digits.
const SwipeRow kRow{u"8:01:02"_s, u"0004212345"_s, u"王小明"_s, u"進"_s};
const QString kDay = u"080501"_s;

class PhotoLookup : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString folder() const { return QDir::toNativeSeparators(dir.path()); }
    QString photo(const char *suffix) const
    {
        return QDir::toNativeSeparators(
            dir.filePath(u"0004212345-080501-080102-"_s + QLatin1String(suffix) + u".jpg"_s));
    }
    void add(std::initializer_list<const char *> suffixes)
    {
        for (const char *suffix : suffixes)
            testing::write_bytes(photo(suffix), "jpeg");
    }
    // The frame shown: the digit before ".jpg", or 'C'.
    QChar shown() const
    {
        // ".jpg" is four characters, so the fifth from the end is the suffix: a path ending in
        // -080102-5.jpg gives 5. No picture gives a dash.
        const QString picture = show_.picture();
        return picture.isEmpty() ? QChar(u'-') : picture.at(picture.size() - 5);
    }

    QTemporaryDir dir;
    PhotoShow show_;
};

TEST_F(PhotoLookup, SinglePhotoWinsOverFrames)
{
    add({"C", "5", "4"});
    show_.show(folder(), kDay, kRow);
    EXPECT_EQ(show_.picture(), photo("C"));
    EXPECT_FALSE(show_.playing());
    EXPECT_TRUE(show_.status().isEmpty());
    const std::array<QString, 4> details = {u"080501 8:01:02"_s, u"0004212345"_s, u"王小明--進"_s,
                                            PhotoShow::kSinglePhoto};
    EXPECT_EQ(show_.details(), details);
}

// Frames 4 and 2 show 4 at selection and 2 after the first tick; the second tick finds nothing
// below, repeats 2 and stops, hence 422 in 2 ticks. A tick that reaches frame 1 stops at once, so
// 5, 3, 1 also takes 2.
TEST_F(PhotoLookup, SequencePlaysDownOneFrameATickSkippingGaps)
{
    struct Case
    {
        std::initializer_list<const char *> frames;
        QString shown_per_tick; // the frame at selection, then after each tick
        int ticks_while_playing;
    };
    for (const Case &c :
         {Case{{"5", "4", "3", "2", "1"}, u"54321"_s, 4}, Case{{"5", "3", "1"}, u"531"_s, 2},
          Case{{"2"}, u"22"_s, 1}, Case{{"1"}, u"11"_s, 1}, Case{{"4", "2"}, u"422"_s, 2}}) {
        SCOPED_TRACE(c.shown_per_tick.toStdString());
        // The cases share one folder, so frames left from the last case would fill this case's
        // gaps.
        for (const QFileInfo &old : QDir(dir.path()).entryInfoList(QDir::Files))
            QFile::remove(old.filePath());
        add(c.frames);

        show_.show(folder(), kDay, kRow);
        QString seen = shown();
        EXPECT_EQ(show_.details()[3], PhotoShow::kSequence);
        EXPECT_TRUE(show_.playing());
        EXPECT_EQ(show_.timer().interval(), 1000);
        int ticks = 0;
        while (show_.playing() && ticks < 10) {
            show_.on_timer();
            seen += shown();
            ++ticks;
            // "播放結束" appears exactly when the timer stops.
            EXPECT_EQ(show_.details()[3] == PhotoShow::kSequenceEnd, !show_.playing());
        }
        EXPECT_EQ(seen, c.shown_per_tick);
        EXPECT_EQ(ticks, c.ticks_while_playing);
        EXPECT_EQ(show_.details()[3], PhotoShow::kSequenceEnd);
    }
}

TEST_F(PhotoLookup, NoPhotoShowsThePlaceholderAndEmptiesTheDetails)
{
    add({"C"});
    // Shown first so that there is a picture and details to clear.
    show_.show(folder(), kDay, kRow);
    // Another time of the same card has no photo.
    show_.show(folder(), kDay, {u"08:01:03"_s, kRow.card, kRow.name, kRow.direction});
    EXPECT_TRUE(show_.picture().isEmpty());
    EXPECT_EQ(show_.status(), PhotoShow::kNoPhoto);
    EXPECT_EQ(show_.details(), (std::array<QString, 4>{}));
    EXPECT_FALSE(show_.playing());
}

TEST_F(PhotoLookup, AFrameRemovedWhilePlayingHoldsTheSequence)
{
    add({"5", "4"});
    show_.show(folder(), kDay, kRow);
    // With 5 gone the tick stays on it although 4 is there; once 5 is back, the next tick moves
    // on.
    ASSERT_TRUE(QFile::remove(photo("5")));
    show_.on_timer();
    EXPECT_EQ(show_.picture(), photo("5"));
    EXPECT_TRUE(show_.playing());

    add({"5"});
    show_.on_timer();
    EXPECT_EQ(show_.picture(), photo("4"));
}

TEST_F(PhotoLookup, SelectingAnotherRowStopsTheSequence)
{
    add({"5", "4"});
    show_.show(folder(), kDay, kRow);
    ASSERT_TRUE(show_.playing());
    // The new row has no photo, so a sequence left running would put the old row's frames under
    // it.
    show_.show(folder(), kDay, {u"23:00:00"_s, kRow.card, kRow.name, kRow.direction});
    EXPECT_FALSE(show_.playing());
}

TEST(PhotoTime, ListedTimesBecomeSixDigits)
{
    EXPECT_EQ(photo_time(u"14:05:09"_s), u"140509");
    EXPECT_EQ(photo_time(u"9:05:09"_s), u"090509");
    // Text that is no time comes back unchanged.
    EXPECT_EQ(photo_time(u"not a time"_s), u"not a time");
}

} // namespace
} // namespace vestra
