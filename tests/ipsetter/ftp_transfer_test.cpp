// Downloads from FTP servers on loopback (python3-pyftpdlib): an honest one
// serving files of the size allowed and one byte more, and a hostile one
// that keeps sending whatever was asked for and will not say its size.
#include "ipsetter/engine/ftp_transfer.h"

#include "tests/support/files.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vestra {
namespace {

// Run with python3 -c, taking the served directory and the server kind as arguments. It binds port
// 0 and prints the port it got; the flush matters because output to a pipe is buffered and start()
// waits for that line. Endless.more() never returns an empty block, so a hostile transfer has no
// end. Each block is 15 * 4096 = 61440 bytes, so the second one passes the limit.
const char kServer[] = R"(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

class Endless:
    def more(self):
        return b'<SSID>\r\nlobby\r\n' * 4096

class Hostile(FTPHandler):
    def ftp_SIZE(self, path):
        self.respond('502 SIZE not implemented.')
    def ftp_RETR(self, file):
        self.push_dtp_data(Endless(), isproducer=True, cmd='RETR')

authorizer = DummyAuthorizer()
authorizer.add_user('root', 'secret', sys.argv[1], perm='elr')
handler = Hostile if sys.argv[2] == 'hostile' else FTPHandler
handler.authorizer = authorizer
server = FTPServer(('127.0.0.1', 0), handler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
)";

// The largest download accepted, inclusive: 65536 bytes arrive, 65537 are refused.
constexpr qsizetype kLimit = 64 * 1024;

class FtpFetchTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The server loops forever, so it has to be killed; the wait lets it exit before the
        // directory it serves is removed.
        server_.kill();
        server_.waitForFinished(3000);
    }

    // The port of a server on 127.0.0.1, or 0 after a skip.
    int start(const char *kind)
    {
        server_.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral("-c"), QString::fromLatin1(kServer), dir_.path(),
                       QString::fromLatin1(kind)});
        // If the Python module is missing, the script ends without printing, the wait fails and
        // the caller gets 0.
        if (!server_.waitForStarted(5000) || !server_.waitForReadyRead(10000))
            return 0;
        return server_.readLine().trimmed().toInt();
    }

    FtpFetch fetch(int port, const char *name)
    {
        return ftp_fetch(QStringLiteral("127.0.0.1"), port, QStringLiteral("secret"),
                         QString::fromLatin1(name), kLimit);
    }

    QTemporaryDir dir_;
    QProcess server_;
};

TEST_F(FtpFetchTest, FileUpToTheLimitArrivesWholeOneByteMoreIsRefused)
{
    testing::write_bytes(dir_.filePath(QStringLiteral("fits.ini")), QByteArray(kLimit, 'x'));
    testing::write_bytes(dir_.filePath(QStringLiteral("over.ini")), QByteArray(kLimit + 1, 'x'));
    const int port = start("honest");
    if (port == 0)
        GTEST_SKIP() << "no FTP server: python3-pyftpdlib (tools/bootstrap.sh) "
                     << server_.readAllStandardError().constData();

    const FtpFetch fits = fetch(port, "fits.ini");
    ASSERT_TRUE(fits.contents);
    EXPECT_EQ(*fits.contents, QByteArray(kLimit, 'x'));
    EXPECT_FALSE(fits.too_large);

    const FtpFetch over = fetch(port, "over.ini");
    EXPECT_FALSE(over.contents);
    EXPECT_TRUE(over.too_large);

    // Neither contents nor too_large: a failed download stays distinct from an oversized one.
    const FtpFetch missing = fetch(port, "missing.ini");
    EXPECT_FALSE(missing.contents);
    EXPECT_FALSE(missing.too_large);
}

TEST_F(FtpFetchTest, EndlessDownloadIsCutOffAtTheLimit)
{
    // The file's own text is never sent, since the hostile RETR ignores which file was asked for.
    testing::write_bytes(dir_.filePath(QStringLiteral("config.ini")), "<SSID>\r\nx\r\n");
    const int port = start("hostile");
    if (port == 0)
        GTEST_SKIP() << "no FTP server: python3-pyftpdlib (tools/bootstrap.sh) "
                     << server_.readAllStandardError().constData();
    // With SIZE refused, the limit can only take effect while data is arriving.
    const FtpFetch endless = fetch(port, "config.ini");
    EXPECT_FALSE(endless.contents);
    EXPECT_TRUE(endless.too_large);
}

} // namespace
} // namespace vestra
