/*
 * Drives the console with typed command lines and checks the effect on the simulator behind it,
 * not just the text that comes back. The steps build on one server, number 1, which the add
 * command creates and the later commands address.
 */
#include "sim/videoserver/video_server_console.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

TEST(VideoServerConsole, CommandsSetUpAndDriveServers)
{
    VideoServerSimulator simulator;
    VideoServerConsole console(simulator);
    // An empty text means the defaults were accepted. The server added next takes its rate and
    // user from them, the rest from its own line.
    EXPECT_TRUE(console.set_defaults({u"rate=4"_s, u"user=admin"_s}).isEmpty());
    const QString added = console.execute(u"add Gate codec=jpeg size=160x120 password=pw"_s);
    ASSERT_EQ(simulator.count(), 1) << qPrintable(added);
    const VideoServer &server = *simulator.server(1);
    EXPECT_TRUE(added.contains(u"127.0.0.1:%1"_s.arg(server.port())));
    EXPECT_EQ(server.options().codec, "jpeg");
    EXPECT_EQ(server.options().size, QSize(160, 120));
    EXPECT_EQ(server.options().rate, 4);
    EXPECT_EQ(server.options().user, u"admin"_s);
    EXPECT_EQ(server.options().password, u"pw"_s);

    console.execute(u"di 1 2 1"_s);
    console.execute(u"di 1 4 1"_s);
    console.execute(u"di 1 4 0"_s);
    // Inputs count from 1 and input n is bit n - 1: input 2 leaves 0b0010, and input 4 was set and
    // cleared again.
    EXPECT_EQ(server.input_levels(), 0b0010);
    console.execute(u"motion 1 3 trigger 7 1 2 3 1023"_s);
    ASSERT_TRUE(server.motion(3));
    EXPECT_EQ(*server.motion(3), (MotionWindow{true, 7, {1, 2, 3, 1023}}));
    console.execute(u"motion 1 3 off"_s);
    EXPECT_FALSE(server.motion(3));
    console.execute(u"fault 1 stall"_s);
    EXPECT_EQ(server.fault(), VideoServerFault::stall);
    EXPECT_TRUE(console.execute(u"list"_s).contains(u"fault=stall"_s));

    for (const char16_t *bad : {u"add Gate codec=h264", u"add Gate size=10x10", u"add Gate rate=0",
                                u"di 2 1 1", u"di 1 5 1", u"fault 1 melt", u"jump"}) {
        EXPECT_FALSE(console.execute(QString::fromUtf16(bad)).isEmpty());
    }
    // The refused add lines must not leave a half-made server behind.
    EXPECT_EQ(simulator.count(), 1);
    EXPECT_FALSE(console.quit_requested());
    console.execute(u"quit"_s);
    EXPECT_TRUE(console.quit_requested());
}

} // namespace
} // namespace vestra
