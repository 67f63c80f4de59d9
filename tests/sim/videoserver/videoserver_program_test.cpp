/*
 * Runs the videoserver-sim executable as a child process and checks its printed output and exit
 * code. The first test starts one named server from arguments, learns its port from the output,
 * sends it an HTTP request, then drives the process with commands on standard input until it
 * quits. The second checks the help text.
 */
#include <QCoreApplication>
#include <QProcess>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

constexpr int wait_ms = 30000; // only reached when something is broken

QString program()
{
    return QCoreApplication::applicationDirPath() + u"/videoserver-sim"_s;
}

TEST(VideoServerProgram, RunsServersFromTheCommandLineAndStdin)
{
    QProcess sim;
    sim.start(program(), {u"rate=5"_s, u"size=64x48"_s, u"Front"_s});
    ASSERT_TRUE(sim.waitForStarted(wait_ms));
    QByteArray out;
    // Output piles up in out across calls, because a line may arrive in pieces and one read may
    // already hold text a later call looks for. A timeout or the end of the process gives false.
    const auto wait_for_line = [&](const QByteArray &text) {
        while (!out.contains(text)) {
            if (!sim.waitForReadyRead(wait_ms))
                return false;
            out += sim.readAllStandardOutput();
        }
        return true;
    };
    ASSERT_TRUE(wait_for_line("127.0.0.1:")) << out.constData();
    // The searched text is ten characters long, so this is the first port digit. A number that
    // fails to parse becomes 0, which the check below rejects.
    const qsizetype at = out.indexOf("127.0.0.1:") + 10;
    const quint16 port = out.mid(at, out.indexOf(' ', at) - at).toUShort();
    ASSERT_NE(port, 0);

    // The printed port answers, and the exchange is printed.
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(client.waitForConnected(wait_ms));
    client.write("GET /cgi-bin/setdo.cgi?do1=H HTTP/1.0\r\n\r\n");
    ASSERT_TRUE(client.waitForBytesWritten(wait_ms));
    ASSERT_TRUE(wait_for_line("digital output 1 = H")) << out.constData();

    sim.write("add Back codec=jpeg\ndi 1 3 1\nlist\nquit\n");
    ASSERT_TRUE(sim.waitForBytesWritten(wait_ms));
    ASSERT_TRUE(sim.waitForFinished(wait_ms)) << out.constData();
    out += sim.readAllStandardOutput();
    EXPECT_EQ(sim.exitCode(), 0);
    EXPECT_TRUE(out.contains("server 2 \"Back\" 127.0.0.1:")) << out.constData();
    // Input 3 was set by "di 1 3 1" and shows as the third digit from the right in 0100.
    const QByteArray front =
        "server 1 \"Front\" 127.0.0.1:" + QByteArray::number(port) + " mp4v 64x48 5/s inputs=0100";
    EXPECT_TRUE(out.contains(front)) << out.constData();
}

TEST(VideoServerProgram, HelpListsTheCommands)
{
    QProcess sim;
    sim.start(program(), {u"--help"_s});
    ASSERT_TRUE(sim.waitForFinished(wait_ms));
    const QByteArray out = sim.readAllStandardOutput();
    EXPECT_EQ(sim.exitCode(), 0);
    for (const char *command : {"add NAME", "di S INPUT", "motion S W", "fault S", "drop S"})
        EXPECT_TRUE(out.contains(command)) << command;
}

} // namespace
} // namespace vestra
