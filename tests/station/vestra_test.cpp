#include "station/vestra.h"

#include "station/cards/card_registry.h"
#include "station/door_logic.h"
#include "station/panel_colour.h"
#include "station/station_state.h"
#include "tests/station/parameter_files.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

namespace vestra {
namespace {

QColor background(const QWidget *widget)
{
    return widget->palette().color(QPalette::Window);
}

// One door panel shown on a door named 大門.
class VestraForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        state.resize_doors(1);
        state.last_door = 0;
        state.current_parameter_file =
            testing::write_door_file(dir.path(), u"d.zel"_qs, u"大門"_qs);
        form = std::make_unique<Vestra>(state, cards);
        form->show();
    }

    QTemporaryDir dir;
    StationState state;
    CardRegistry cards{dir.filePath(u"Card_Data.txt"_qs)};
    std::unique_ptr<Vestra> form;
};

TEST_F(VestraForm, AlarmIndicatorFollowsTheDoorAndTakesClicks)
{
    auto *alarm = form->findChild<QLabel *>(u"Label5"_qs);
    auto *motion = form->findChild<QLabel *>(u"Label6_1"_qs);
    auto *message = form->findChild<QLineEdit *>(u"Text1"_qs);
    ASSERT_TRUE(alarm && motion && message && form->panel().logic());
    EXPECT_EQ(background(alarm), panel_colour::idle);

    // Armed by a remote client.
    state.remote_card[0] = u"0004212345"_qs;
    state.remote_cmd[0] = u"1"_qs;
    form->panel().logic()->claim_tick();
    EXPECT_EQ(background(alarm), panel_colour::armed);
    EXPECT_TRUE(message->text().endsWith(u"0004212345 進入警戒狀態"));

    // A double click on ALARM: a click, then the double click, disarms.
    QTest::mouseDClick(alarm, Qt::LeftButton);
    EXPECT_FALSE(form->panel().logic()->armed());
    EXPECT_EQ(background(alarm), panel_colour::idle);
    EXPECT_EQ(background(motion), panel_colour::idle);
    EXPECT_TRUE(message->text().endsWith(u" 解除警戒狀態。"));
    EXPECT_TRUE(state.event_list().contains(u"0:大門/"_qs));
}

// The still picture and its time stamp in pixels (15 twips each, rounded):
// the stamp above the picture, the picture as tall as the video area less 300.
TEST_F(VestraForm, StillPictureLiesUnderItsTimeStampAndGrowsForTalk)
{
    auto *still = form->findChild<QLabel *>(u"Image1"_qs);
    auto *stamp = form->findChild<QLabel *>(u"Label4"_qs);
    auto *mic = form->findChild<QLabel *>(u"Mic"_qs);
    ASSERT_TRUE(still && stamp && mic);
    EXPECT_EQ(stamp->geometry(), QRect(-3, 1, 207, 20));
    EXPECT_EQ(still->geometry(), QRect(0, 21, 207, 125)); // 310 twips down, 2175 - 300 high
    EXPECT_LE(stamp->geometry().bottom(), still->geometry().top());

    QTest::mouseClick(mic, Qt::LeftButton); // talk: the video area is 4180 twips high
    EXPECT_EQ(still->geometry(), QRect(0, 21, 207, 259));
    QTest::mouseClick(mic, Qt::LeftButton);
    EXPECT_EQ(still->geometry(), QRect(0, 21, 207, 125));
}

} // namespace
} // namespace vestra
