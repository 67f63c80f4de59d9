/*
 * Starts the simulator as a child process, reads from its output which port the new controller
 * listens on, then plays the station over TCP with one poll and compares the answer byte for byte.
 * A card command on stdin must then appear in the trace. The checks share one growing output
 * buffer, so the waits that fill it come before the plain searches in it.
 */
#include "sim/cardreader/controller_frames.h"
#include "station/link/frame.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace vestra {
namespace {

// The program as the demo runs it: commands on stdin, a trace on stdout.
TEST(CardReaderSimProgram, AnswersAStationAndTracesEveryFrame)
{
    QProcess sim;
    sim.start(QStringLiteral(CARDREADER_SIM_PROGRAM), QStringList());
    ASSERT_TRUE(sim.waitForStarted(5000));
    QByteArray out;
    // Output may arrive split over several reads, so it is appended and the pattern is matched
    // against everything printed so far.
    const auto wait_output = [&](const QRegularExpression &pattern) {
        return QTest::qWaitFor([&] {
            out += sim.readAllStandardOutput();
            return pattern.match(QString::fromLatin1(out)).hasMatch();
        });
    };

    sim.write("add 0 5 pw\n");
    const QRegularExpression added(QStringLiteral("controller on port (\\d+) station 5"));
    ASSERT_TRUE(wait_output(added)) << out.constData();
    const auto port = added.match(QString::fromLatin1(out)).captured(1).toUShort();

    QTcpSocket station;
    station.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(station.waitForConnected(5000));
    station.write(QByteArray("pw") + poll_frame(5));
    const QByteArray answer = status_report_frame(5, 0x00);
    QByteArray received;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        received += station.readAll();
        return received.size() >= answer.size();
    }));
    EXPECT_EQ(received, answer);

    sim.write(QByteArray("card ") + QByteArray::number(port) + " 002A3039 out\n");
    // The trace shows the card twice: the low four hex digits, 3039, are 12345 in decimal.
    ASSERT_TRUE(wait_output(
        QRegularExpression(QStringLiteral("-> 7E 10 05 30 .* card 002A3039 12345 exit"))))
        << out.constData();
    EXPECT_TRUE(out.contains("<- 7E 0D 05 18 00 00 00 00 00 00 00 00 00 E2 FF  poll station 5"))
        << out.constData();
    EXPECT_TRUE(out.contains("  door status 00 CLOSE")) << out.constData();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\d+ <- "))
                    .match(QString::fromLatin1(out))
                    .hasMatch())
        << "each line starts with a time stamp and the port";

    sim.write("quit\n");
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitCode(), 0);
}

} // namespace
} // namespace vestra
