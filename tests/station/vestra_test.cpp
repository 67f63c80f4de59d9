#include "station/vestra.h"

#include "common/clock.h"
#include "doorparams/para_file.h"
#include "sim/cardreader/card_reader_simulator.h"
#include "station/cards/card_registry.h"
#include "station/door_logic.h"
#include "station/door_video.h"
#include "station/link/controller_link.h"
#include "station/panel_colour.h"
#include "station/station_state.h"
#include "tests/station/parameter_files.h"
#include "tests/support/files.h"
#include "tests/support/scripted_prompts.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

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
        state.current_parameter_file = testing::write_door_file(dir.path(), u"d.zel"_s, u"大門"_s);
        form = std::make_unique<Vestra>(state, cards);
        form->show();
    }

    QTemporaryDir dir;
    StationState state;
    CardRegistry cards{dir.filePath(u"Card_Data.txt"_s)};
    std::unique_ptr<Vestra> form;
};

TEST_F(VestraForm, AlarmIndicatorFollowsTheDoorAndTakesClicks)
{
    auto *alarm = form->findChild<QLabel *>(u"Label5"_s);
    auto *motion = form->findChild<QLabel *>(u"Label6_1"_s);
    auto *message = form->findChild<QLineEdit *>(u"Text1"_s);
    ASSERT_TRUE(alarm && motion && message && form->panel().logic());
    EXPECT_EQ(background(alarm), panel_colour::idle);

    // Armed by a remote client.
    state.remote_card[0] = u"0004212345"_s;
    state.remote_cmd[0] = u"1"_s;
    form->panel().logic()->claim_tick();
    EXPECT_EQ(background(alarm), panel_colour::armed);
    EXPECT_TRUE(message->text().endsWith(u"0004212345 進入警戒狀態"));

    // A double click on ALARM: a click, then the double click, disarms.
    QTest::mouseDClick(alarm, Qt::LeftButton);
    EXPECT_FALSE(form->panel().logic()->armed());
    EXPECT_EQ(background(alarm), panel_colour::idle);
    EXPECT_EQ(background(motion), panel_colour::idle);
    EXPECT_TRUE(message->text().endsWith(u" 解除警戒狀態。"));
    EXPECT_TRUE(state.event_list().contains(u"0:大門/"_s));
}

// The still picture and its time stamp in pixels (15 twips each, rounded):
// the stamp above the picture, the picture as tall as the video area less 300.
TEST_F(VestraForm, StillPictureLiesUnderItsTimeStampAndGrowsForTalk)
{
    auto *still = form->findChild<QLabel *>(u"Image1"_s);
    auto *stamp = form->findChild<QLabel *>(u"Label4"_s);
    auto *mic = form->findChild<QLabel *>(u"Mic"_s);
    ASSERT_TRUE(still && stamp && mic);
    EXPECT_EQ(stamp->geometry(), QRect(-3, 1, 207, 20));
    EXPECT_EQ(still->geometry(), QRect(0, 21, 207, 125)); // 310 twips down, 2175 - 300 high
    EXPECT_LE(stamp->geometry().bottom(), still->geometry().top());

    QTest::mouseClick(mic, Qt::LeftButton); // talk: the video area is 4180 twips high
    EXPECT_EQ(still->geometry(), QRect(0, 21, 207, 259));
    QTest::mouseClick(mic, Qt::LeftButton);
    EXPECT_EQ(still->geometry(), QRect(0, 21, 207, 125));
}

// A modal box as a guard answers it: half a minute later.
class SlowGuard : public testing::ScriptedPrompts
{
public:
    explicit SlowGuard(FakeClock &clock)
        : clock_(clock)
    {}
    void inform(QWidget *parent, const QString &title, const QString &text) override
    {
        ScriptedPrompts::inform(parent, title, text);
        clock_.advance_ms(30000);
    }

private:
    FakeClock &clock_;
};

// Captures with the time they were asked for.
class TimedVideo : public DoorVideo
{
public:
    void start_rec(const QString &event_type, const QString &cardno) override
    {
        captures.append(event_type + u' ' + cardno + u' ' + current_time().toString(u"HH:mm:ss"_s));
    }
    void set_do(bool, const QString &) override {}
    void set_talk(bool) override {}

    QStringList captures;
};

// A door on a simulated controller whose card file cannot be saved: every
// accepted card raises the notice "卡片檔存檔失敗：...".
class VestraNotices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir(u"logs"_s));
        sim.set_trace(false);
        port = sim.add_controller(0, 1, {});
        ASSERT_NE(port, 0);
        DoorParameters params = DoorParameters::new_file_defaults();
        params.set_text(DoorSlot::location, u"大門"_s);
        params.set_text(DoorSlot::reader_station, u"1"_s);
        params.set_text(DoorSlot::reader_ip, u"127.0.0.1"_s);
        params.set_text(DoorSlot::reader_port, QString::number(port));
        params.set_text(DoorSlot::reader_data_folder, dir.filePath(u"logs"_s));
        params.set_number(DoorSlot::one_in_one_out, 0);
        state.resize_doors(1);
        state.last_door = 0;
        state.current_parameter_file = dir.filePath(u"door.zel"_s);
        ASSERT_TRUE(para_write(state.current_parameter_file, params));
        ASSERT_TRUE(cards.append({u"0004212345"_s, u"陳大文"_s, u"11"_s, {}, {}}));
        ASSERT_TRUE(cards.append({u"0004212346"_s, u"王小明"_s, u"11"_s, {}, {}}));

        form = std::make_unique<Vestra>(state, cards);
        form->panel().set_video(&video);
        form->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->panel().release_enabled(); }));
    }

    bool swipe(std::uint32_t card, int relays)
    {
        return sim.send_card(port, card, ReaderDirection::entry)
               && QTest::qWaitFor([&] { return sim.stats(port)->relay_ons == relays; });
    }
    QList<QMessageBox *> open_boxes() const
    {
        QList<QMessageBox *> open;
        for (QMessageBox *box : form->findChildren<QMessageBox *>()) {
            if (box->isVisible())
                open.append(box);
        }
        return open;
    }

    QTemporaryDir dir;
    FakeClock clock{QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9))};
    ScopedClock use_clock{clock};
    SlowGuard guard{clock};
    CardReaderSimulator sim;
    quint16 port = 0;
    StationState state;
    CardRegistry cards{dir.filePath(u"missing/Card_Data.txt"_s)};
    TimedVideo video;
    std::unique_ptr<Vestra> form;
};

TEST_F(VestraNotices, ABoxWaitsForItsOkWhileTheDoorGoesOn)
{
    // The log line and the photos carry the time of the swipe, whenever OK
    // is pressed.
    ASSERT_TRUE(swipe(0x002A3039, 1)); // 0004212345, 陳大文 B3 AF A4 6A A4 E5, 進 B6 69
    const QByteArray first_line(
        "\"14:05:09\",\"0004212345\",\"\xb3\xaf\xa4j\xa4\xe5\",\"\xb6i\"\r\n");
    EXPECT_EQ(testing::read_bytes(dir.filePath(u"logs/2024-3-7.txt"_s)), first_line);
    EXPECT_EQ(video.captures, QStringList{u"C 0004212345 14:05:09"_s});
    EXPECT_TRUE(guard.shown.isEmpty()) << "no box that waits inside the frame";
    QList<QMessageBox *> boxes = open_boxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_FALSE(boxes[0]->isModal());
    EXPECT_TRUE(boxes[0]->text().startsWith(u"卡片檔存檔失敗：")) << boxes[0]->text().toStdString();
    EXPECT_FALSE(form->panel().link()->busy());

    // The next card, while the box is open: released and logged at once;
    // the box only takes the newest text.
    boxes[0]->setText({});
    ASSERT_TRUE(swipe(0x002A303A, 2)); // 0004212346, 王小明 A4 FD A4 70 A9 FA
    ASSERT_EQ(open_boxes(), boxes);
    EXPECT_TRUE(boxes[0]->text().startsWith(u"卡片檔存檔失敗："));
    EXPECT_EQ(testing::read_bytes(dir.filePath(u"logs/2024-3-7.txt"_s)),
              first_line + "\"14:05:09\",\"0004212346\",\"\xa4\xfd\xa4p\xa9\xfa\",\"\xb6i\"\r\n");
    EXPECT_EQ(video.captures,
              QStringList({u"C 0004212345 14:05:09"_s, u"C 0004212346 14:05:09"_s}));

    // OK closes it; the next failure opens a new one.
    QTest::mouseClick(boxes[0]->button(QMessageBox::Ok), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return open_boxes().isEmpty(); }));
    ASSERT_TRUE(swipe(0x002A3039, 3));
    EXPECT_EQ(open_boxes().size(), 1);
    EXPECT_TRUE(guard.shown.isEmpty());
}

} // namespace
} // namespace vestra
