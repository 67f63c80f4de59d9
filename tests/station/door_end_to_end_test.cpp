/*
 * Runs sixteen complete doors against simulated card readers and checks the results at both ends.
 * SetUp writes one card file and a parameter file per door, builds a panel for it and waits until
 * the simulator reports a login on each port. The tests send cards through the simulator, let the
 * event loop run until relay and beep counts arrive, then compare panel messages, video requests,
 * the card file and the logs. The panels share one registry, one state object, one log folder and
 * a clock held at 14:05:09.
 */
#include "common/big5_text.h"
#include "common/clock.h"
#include "doorparams/para_file.h"
#include "sim/cardreader/card_reader_simulator.h"
#include "station/cards/card_registry.h"
#include "station/door_logic.h"
#include "station/door_panel.h"
#include "station/door_video.h"
#include "station/link/controller_link.h"
#include "station/station_state.h"
#include "tests/support/files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// Keeps recording requests as event type, space, card number, for example "C 0004212345". Output
// and talk calls are accepted but leave no trace.
class RecordingVideo : public DoorVideo
{
public:
    void start_rec(const QString &event_type, const QString &cardno) override
    {
        captures.append(event_type + u' ' + cardno);
    }
    void set_do(bool, const QString &) override {}
    void set_talk(bool) override {}

    QStringList captures;
};

// Sixteen doors, stations 1 to 16, each with its own simulated controller,
// one card registry and one log folder.
class DoorsEndToEnd : public ::testing::Test
{
protected:
    static constexpr int kDoors = 16;

    // A failed ASSERT here is fatal, so the test body does not run on a half-built set of doors.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir(u"logs"_s));
        sim.set_trace(false);
        // 陳大文, allowed at stations 1 to 16, no in/out flags yet.
        testing::write_bytes(cards.path(), "\"0004212345\",\"\xb3\xaf\xa4j\xa4\xe5\",\"1"
                                           "1111111111111111\",\"\",\"\"\r\n");
        // The rights field holds 17 ones: a leading usage digit, then one digit for each station
        // from 1 to 16. The file has to be written before this load.
        cards.card_load();
        ASSERT_EQ(cards.count(), 1);
        state.resize_doors(kDoors);

        for (int i = 0; i < kDoors; ++i) {
            const quint16 port = sim.add_controller(0, static_cast<std::uint8_t>(i + 1), {});
            ASSERT_NE(port, 0);
            ports.append(port);
            DoorParameters params = DoorParameters::new_file_defaults();
            params.set_text(DoorSlot::location, QStringLiteral("門%1").arg(i));
            params.set_text(DoorSlot::reader_station, QString::number(i + 1));
            params.set_text(DoorSlot::reader_ip, u"127.0.0.1"_s);
            params.set_text(DoorSlot::reader_port, QString::number(port));
            params.set_text(DoorSlot::reader_data_folder, dir.filePath(u"logs"_s));
            params.set_number(DoorSlot::one_in_one_out, 0);
            // The panel is given no door index or file name of its own, so both must stand in the
            // shared state before it is built and loaded.
            state.last_door = i;
            state.current_parameter_file = dir.filePath(QStringLiteral("d%1.zel").arg(i));
            ASSERT_TRUE(para_write(state.current_parameter_file, params));
            videos.push_back(std::make_unique<RecordingVideo>());
            panels.push_back(std::make_unique<DoorPanel>(state, cards));
            panels.back()->set_video(videos.back().get());
            ASSERT_TRUE(panels.back()->load());
        }
        // qWaitFor keeps processing events while it polls. A card sent before a controller has
        // logged in could go unseen.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (quint16 port : ports) {
                if (!sim.logged_in(port))
                    return false;
            }
            return true;
        }));
    }

    int relays() const
    {
        int count = 0;
        for (quint16 port : ports)
            count += sim.stats(port)->relay_ons;
        return count;
    }

    // Declaration order matters: cards takes its path from dir, and panels, declared last, are
    // destroyed before the videos, registry and state they refer to.
    QTemporaryDir dir;
    FakeClock fake_clock{QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9))};
    ScopedClock scoped_clock{fake_clock};
    CardReaderSimulator sim;
    StationState state;
    CardRegistry cards{dir.filePath(CardRegistry::kFileName)};
    QList<quint16> ports;
    std::vector<std::unique_ptr<RecordingVideo>> videos;
    std::vector<std::unique_ptr<DoorPanel>> panels;
};

TEST_F(DoorsEndToEnd, ASwipeAtEveryDoorInOneSecondOpensEveryDoor)
{
    // Card 0004212345 is 002A3039 on the wire.
    for (quint16 port : ports)
        ASSERT_TRUE(sim.send_card(port, 0x002A3039, ReaderDirection::entry));
    // The wire code is two halves: 0x002A is 42 and 0x3039 is 12345, which give 00042 and 12345.
    ASSERT_TRUE(QTest::qWaitFor([&] { return relays() == kDoors; }, 10000)) << relays();

    // Sixteen doors each write one character of the same string, so a lost update would leave a
    // gap here.
    const QString all_in(kDoors, u'1');
    EXPECT_EQ(cards.card(0).in_out, all_in);
    EXPECT_TRUE(decode_cp950(testing::read_bytes(cards.path())).contains(u'"' + all_in + u'"'));

    // With the clock held, the sixteen log lines are identical and the order in which doors are
    // served does not matter.
    const QByteArray daily_line =
        "\"14:05:09\",\"0004212345\",\"\xb3\xaf\xa4j\xa4\xe5\",\"\xb6i\"\r\n";
    const QByteArray monthly_line =
        "\"3 7\",\"14:05:09\",\"0004212345\",\"\xb3\xaf\xa4j\xa4\xe5\",\"\xb6i\"\r\n";
    EXPECT_EQ(testing::read_bytes(dir.filePath(u"logs/2024-3-7.txt"_s)),
              daily_line.repeated(kDoors));
    EXPECT_EQ(testing::read_bytes(dir.filePath(u"logs/2024-3.txt"_s)),
              monthly_line.repeated(kDoors));

    for (int i = 0; i < kDoors; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sim.stats(ports[i])->relay_ons, 1);
        EXPECT_EQ(videos[i]->captures, QStringList{u"C 0004212345"_s});
        const QString message = panels[i]->message();
        // The flags follow the prefix, so door i's flag is at offset i. Other positions depend on
        // which doors were served earlier and are not checked.
        const QString prefix = u"14:05:09 12345 陳大文 "_s;
        ASSERT_TRUE(message.startsWith(prefix)) << message.toStdString();
        EXPECT_EQ(message.mid(prefix.size() + i, 1), u"1"); // this door's flag is set
        EXPECT_EQ(state.door_message[i], QStringLiteral("門%1/").arg(i) + message);
    }
}

TEST_F(DoorsEndToEnd, RefusedAndRepeatedCardsOpenNothing)
{
    // Unknown card at door 0; the same card twice at door 1 within 2 s.
    ASSERT_TRUE(sim.send_card(ports[0], 0x00010001, ReaderDirection::entry));
    ASSERT_TRUE(sim.send_card(ports[1], 0x002A3039, ReaderDirection::exit));
    ASSERT_TRUE(sim.send_card(ports[1], 0x002A3039, ReaderDirection::exit));
    // busy() is part of the condition because it shows that the second, repeated card has arrived
    // too.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return sim.stats(ports[0])->error_beeps == 1 && sim.stats(ports[1])->relay_ons == 1
               && panels[1]->link()->busy();
    }));
    EXPECT_EQ(panels[0]->message(), u"14:05:09 卡號 00001 未登錄");
    EXPECT_EQ(panels[1]->message(), u"14:05:09 12345 陳大文  0");
    EXPECT_EQ(relays(), 1);
    EXPECT_EQ(videos[1]->captures, QStringList{u"C 0004212345"_s});
    // Calling the handler directly ends the repeat period without waiting for the timer.
    panels[1]->logic()->repeated_card_timer_fired();
    EXPECT_FALSE(panels[1]->link()->busy());
}

} // namespace
} // namespace vestra
