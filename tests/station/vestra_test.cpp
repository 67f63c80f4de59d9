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

#include <gtest/gtest.h>

namespace vestra {
namespace {

QColor background(const QWidget *widget)
{
    return widget->palette().color(QPalette::Window);
}

TEST(VestraForm, AlarmIndicatorFollowsTheDoorAndTakesClicks)
{
    QTemporaryDir dir;
    StationState state;
    state.resize_doors(1);
    state.last_door = 0;
    state.current_parameter_file = testing::write_door_file(dir.path(), u"d.zel"_qs, u"大門"_qs);
    CardRegistry cards(dir.filePath(u"Card_Data.txt"_qs));
    Vestra form(state, cards);
    form.show();
    auto *alarm = form.findChild<QLabel *>(u"Label5"_qs);
    auto *motion = form.findChild<QLabel *>(u"Label6_1"_qs);
    auto *message = form.findChild<QLineEdit *>(u"Text1"_qs);
    ASSERT_TRUE(alarm && motion && message && form.panel().logic());
    EXPECT_EQ(background(alarm), panel_colour::idle);

    // Armed by a remote client.
    state.remote_card[0] = u"0004212345"_qs;
    state.remote_cmd[0] = u"1"_qs;
    form.panel().logic()->claim_tick();
    EXPECT_EQ(background(alarm), panel_colour::armed);
    EXPECT_TRUE(message->text().endsWith(u"0004212345 進入警戒狀態"));

    // A double click on ALARM: a click, then the double click, disarms.
    QTest::mouseDClick(alarm, Qt::LeftButton);
    EXPECT_FALSE(form.panel().logic()->armed());
    EXPECT_EQ(background(alarm), panel_colour::idle);
    EXPECT_EQ(background(motion), panel_colour::idle);
    EXPECT_TRUE(message->text().endsWith(u" 解除警戒狀態。"));
    EXPECT_TRUE(state.event_list().contains(u"0:大門/"_qs));
}

} // namespace
} // namespace vestra
