/*
 * Runs the address set-up worker to its end against a fake window and a fake network, then
 * compares what it told each of them. The fake window scripts the dialog answers and logs calls in
 * order; the fake network decides by index which echo requests get an answer. A run goes from the
 * optional wireless question to the free-address test, the neighbour entry and the echo requests,
 * then, where asked for, to the config.ini upload and the restart watch. Both fakes keep their
 * state between runs, so a test that reuses one sees the counts of both.
 */
#include "ipsetter/engine/setup_worker.h"

#include "tests/ipsetter/text_list.h"

#include <gtest/gtest.h>

#include <deque>

namespace vestra {
namespace {

using testing::text_list;

// Records what the worker tells the window and answers its dialogs.
struct FakeHost : SetupHost
{
    std::optional<WlanSettings> ask_wireless() override
    {
        log.append(QStringLiteral("wireless?"));
        return wireless;
    }
    std::optional<FtpLogin> ask_server_settings(const FtpLogin &tried) override
    {
        log.append(QStringLiteral("server settings? %1 %2").arg(tried.port).arg(tried.password));
        // Logins are handed out first to last; an empty queue returns no login, which is how a
        // test plays a cancelled dialog.
        if (logins.empty())
            return std::nullopt;
        const FtpLogin next = logins.front();
        logins.pop_front();
        return next;
    }
    void show_status(const QString &text) override { log.append(QStringLiteral("show ") + text); }
    void set_status_text(const QString &text) override
    {
        log.append(QStringLiteral("text ") + text);
    }
    void set_progress(int percent) override { progress.append(percent); }
    void close_status() override { log.append(QStringLiteral("close")); }
    void end_wait_cursor() override { log.append(QStringLiteral("cursor")); }
    void message(const QString &text, const QString &caption) override
    {
        log.append(caption + QStringLiteral(": ") + text);
    }
    void mark_row(const QString &mac, const QString &address) override
    {
        log.append(QStringLiteral("mark %1 %2").arg(mac, address));
    }

    std::optional<WlanSettings> wireless;
    std::deque<FtpLogin> logins;
    QStringList log;
    QList<int> progress;
};

// A device on a scripted network: which echo requests it answers, which
// FTP password it takes, and its config.ini.
struct FakeNetwork : SetupNetwork
{
    bool open_pinger(QString *error) override
    {
        if (!pinger_error.isEmpty())
            *error = pinger_error;
        return pinger_error.isEmpty();
    }
    PingResult ping(const Ipv4Bytes &, quint16, QString *) override
    {
        // The count starts at 0 and runs on through the whole set-up, so the indexes in answered
        // cover the free-address test, the address requests and the restart watch in one sequence.
        const int n = pings++;
        return answered.contains(n) ? PingResult::kAnswered : PingResult::kTimeout;
    }
    bool neighbour_set(const Ipv4Bytes &address, const MacAddress &mac, QString *) override
    {
        neighbour.append(QStringLiteral("set %1 %2").arg(ipv4_text(address), mac_text(mac)));
        return true;
    }
    void neighbour_delete(const Ipv4Bytes &address) override
    {
        neighbour.append(QStringLiteral("del ") + ipv4_text(address));
    }
    bool ftp_login(const Ipv4Bytes &, const FtpLogin &login) override
    {
        // The default password is the MAC of request() in upper case without dashes, so the
        // worker's first try on port 21 gets in unless a test changes password.
        return login.port == 21 && login.password == password;
    }
    FtpFetch ftp_download(const Ipv4Bytes &, const FtpLogin &) override
    {
        return config_too_large ? FtpFetch{std::nullopt, true} : FtpFetch{config, false};
    }
    bool ftp_upload(const Ipv4Bytes &, const FtpLogin &, const QByteArray &file) override
    {
        uploaded = file;
        return true;
    }
    // Pauses are added up instead of slept, so fifteen watch passes cost no real time.
    void pause_ms(int ms) override { paused_ms += ms; }

    QString pinger_error;
    QList<int> answered; // indexes of the echo requests that get an answer
    int pings = 0;
    QStringList neighbour;
    QString password = QStringLiteral("0002D1ABCDEF");
    QByteArray config = "<reset system>\r\nYES\r\n<install enabled>\r\nYES\r\n<SSID>\r\nold\r\n";
    bool config_too_large = false;
    std::optional<QByteArray> uploaded;
    int paused_ms = 0;
};

SetupRequest request(bool wireless = false, bool boot = false)
{
    return {{0x00, 0x02, 0xd1, 0xab, 0xcd, 0xef}, QStringLiteral("192.168.50.20"), wireless, boot};
}

const QString kMark = QStringLiteral("mark 00-02-D1-AB-CD-EF 192.168.50.20");

TEST(SetupWorker, AnswerToTheNinthEchoRequestSucceeds)
{
    FakeHost host;
    FakeNetwork network;
    // Silence on request 0 means the address is free. Requests 1 to 8 then time out, and 9, the
    // last one the worker sends, is answered.
    network.answered = {9}; // request 0 is the free-address test
    SetupWorker worker(request(), host, network);
    EXPECT_TRUE(worker.run());
    // The row is marked once when the device answers and again after the final message.
    EXPECT_EQ(host.log, text_list({"show Checking the IP address if it is valid...",
                                   "text This IP is valid.\nSetting and waiting for response "
                                   "from server.",
                                   kMark, "close", "Message: Install OK", kMark, "cursor"}));
    EXPECT_EQ(host.progress, QList<int>({10, 20, 30, 40}));
    // An old entry is deleted first, the address is then tied to the MAC so that the echo requests
    // can reach the device, and the last delete takes the entry back.
    EXPECT_EQ(network.neighbour,
              text_list({"del 192.168.50.20", "set 192.168.50.20 00-02-D1-AB-CD-EF",
                         "del 192.168.50.20"}));
    EXPECT_FALSE(network.uploaded);
}

TEST(SetupWorker, NoAnswerAndAddressInUseFailAndClean)
{
    FakeHost silent_host;
    FakeNetwork silent;
    EXPECT_FALSE(SetupWorker(request(), silent_host, silent).run());
    // One free-address request plus nine address requests, none of them answered.
    EXPECT_EQ(silent.pings, 10);
    EXPECT_EQ(silent_host.log.mid(2), text_list({"close", "Error: Install Fail", "cursor"}));
    EXPECT_EQ(silent.neighbour.last(), QStringLiteral("del 192.168.50.20"));

    FakeHost busy_host;
    FakeNetwork busy;
    // An answer to request 0 means another machine holds the address, so the worker stops there.
    busy.answered = {0};
    EXPECT_FALSE(SetupWorker(request(), busy_host, busy).run());
    EXPECT_EQ(busy_host.log.mid(1), text_list({"close",
                                               "Error: This IP address is invalid.\nPlease "
                                               "enter an valid IP then try again !",
                                               "cursor"}));
    // Two deletes and no set: the clean-up runs even though the entry was never made.
    EXPECT_EQ(busy.neighbour, text_list({"del 192.168.50.20", "del 192.168.50.20"}));
}

TEST(SetupWorker, RefusesAnEmptyAddressAndAMissingSocketBeforeTouchingTheNetwork)
{
    FakeHost host;
    FakeNetwork network;
    SetupRequest empty = request();
    empty.address_text = QStringLiteral("0.0.0.0");
    EXPECT_FALSE(SetupWorker(empty, host, network).run());
    // The single log line shows that a refusal this early neither closes a status window nor ends
    // a wait cursor.
    EXPECT_EQ(host.log, text_list({"Error: You must select one WebCam server and\nfill the "
                                   "correct IP address\n"}));

    FakeHost denied_host;
    network.pinger_error = QStringLiteral("Initial WinSock Failed: 1\nno permission");
    EXPECT_FALSE(SetupWorker(request(), denied_host, network).run());
    EXPECT_EQ(denied_host.log, text_list({"Error: Initial WinSock Failed: 1\nno permission"}));
    // The same network served both runs, so zero pings and no neighbour entries cover the refused
    // address as well as the failed socket.
    EXPECT_EQ(network.pings, 0);
    EXPECT_TRUE(network.neighbour.isEmpty());
}

TEST(SetupWorker, BootOptionUploadsTheFileWithNo)
{
    FakeHost host;
    FakeNetwork network;
    network.answered = {1};
    EXPECT_TRUE(SetupWorker(request(false, true), host, network).run());
    ASSERT_TRUE(network.uploaded);
    // Both YES values turn to NO while the SSID stays, since no wireless settings were given.
    EXPECT_EQ(*network.uploaded,
              QByteArray("<reset system>\r\nNO\r\n<install enabled>\r\nNO\r\n<SSID>\r\nold\r\n"));
    EXPECT_EQ(host.progress, QList<int>({10, 20, 30, 40, 50, 60, 70}));
    EXPECT_EQ(host.log.mid(host.log.size() - 4),
              text_list({"close", "Message: Install OK", kMark, "cursor"}));
}

TEST(SetupWorker, WirelessSetUpWatchesTheRestartToTheFifteenthPass)
{
    FakeHost host;
    host.wireless = WlanSettings{};
    host.wireless->ssid = QStringLiteral("lobby");
    // The server settings dialog is needed once: the device took another password.
    host.logins = {FtpLogin{21, QStringLiteral("secret")}};
    FakeNetwork network;
    network.password = QStringLiteral("secret");
    // Requests 0..9 set the address (answer to 2); the watch sends 15 more:
    // pass 0 answered (still up), 1..13 silent, pass 14 answered.
    network.answered = {2, 3, 17};
    EXPECT_TRUE(SetupWorker(request(true, false), host, network).run());
    EXPECT_EQ(host.log.first(), QStringLiteral("wireless?"));
    EXPECT_TRUE(host.log.contains(QStringLiteral("server settings? 21 0002D1ABCDEF")));
    ASSERT_TRUE(network.uploaded);
    EXPECT_TRUE(network.uploaded->contains("<SSID>\r\nlobby\r\n"));
    // Without the boot option both YES values must survive the wireless change.
    EXPECT_TRUE(network.uploaded->startsWith("<reset system>\r\nYES\r\n<install enabled>\r\nYES"));
    EXPECT_EQ(network.pings, 3 + 15);
    EXPECT_EQ(host.progress.last(), 100);
    EXPECT_EQ(host.log.mid(host.log.size() - 4),
              text_list({"close", "Message: Install OK", kMark, "cursor"}));
}

TEST(SetupWorker, RestartThatNeverComesBackAndCancelledLoginFail)
{
    FakeHost host;
    host.wireless = WlanSettings{};
    FakeNetwork network;
    // Request 1 confirms the address; the watch starts at request 2 and hears nothing, so the run
    // fails.
    network.answered = {1}; // up once, then never again
    EXPECT_FALSE(SetupWorker(request(true, false), host, network).run());
    EXPECT_EQ(host.log.mid(host.log.size() - 3),
              text_list({"close", "Error: Install Fail", "cursor"}));
    // It kept its address: the row was marked before the upload.
    EXPECT_TRUE(host.log.contains(kMark));

    FakeHost cancelling;
    FakeNetwork locked;
    locked.password = QStringLiteral("other");
    // The address is confirmed, but the default login is refused and logins is empty, so nothing
    // is uploaded.
    locked.answered = {1};
    EXPECT_FALSE(SetupWorker(request(false, true), cancelling, locked).run());
    EXPECT_FALSE(locked.uploaded);
    EXPECT_EQ(cancelling.log.mid(cancelling.log.size() - 3),
              text_list({"close", "Error: IP can't be fixed", "cursor"}));
}

TEST(SetupWorker, ConfigTooLargeGivesUpAndRemovesTheNeighbourEntry)
{
    FakeHost host;
    FakeNetwork network;
    network.answered = {1};
    network.config_too_large = true;
    EXPECT_FALSE(SetupWorker(request(false, true), host, network).run());
    EXPECT_FALSE(network.uploaded);
    EXPECT_EQ(host.log.mid(host.log.size() - 3),
              text_list({"close", "Error: config.ini too large", "cursor"}));
    EXPECT_EQ(network.neighbour.last(), QStringLiteral("del 192.168.50.20"));
}

// Settings that did not come through the dialog's checks: nothing reaches
// the device, not even the address.
TEST(SetupWorker, WirelessTextsConfigIniCannotCarryStopTheSetUpBeforeTheNetwork)
{
    struct Case
    {
        QString ssid;
        QString key;
    };
    // Each case breaks one field and keeps the other valid: a line break or a character outside
    // ASCII, first in the SSID and then in the key. A line break would split the value over two
    // lines of config.ini and could add a tag of its own.
    for (const Case &c : {Case{QStringLiteral("lobby\n<SSID>"), QStringLiteral("abcde")},
                          Case{QStringLiteral("\u9580"), QStringLiteral("abcde")},
                          Case{QStringLiteral("lobby"), QStringLiteral("ab\r\nde")},
                          Case{QStringLiteral("lobby"), QStringLiteral("abcd\u00e9")}}) {
        FakeHost host;
        host.wireless = WlanSettings{};
        host.wireless->ssid = c.ssid;
        host.wireless->encryption = true;
        host.wireless->keys = {c.key, c.key, c.key, c.key};
        FakeNetwork network;
        // These answers would let the address step succeed, so a run that skipped the check would
        // show up as pings, neighbour entries and more log lines.
        network.answered = {1, 2, 3};
        EXPECT_FALSE(SetupWorker(request(true, false), host, network).run());
        // Just the wireless question and the error: the check runs after the dialog and before the
        // status window.
        EXPECT_EQ(host.log.size(), 2) << host.log.join(u'|').toStdString();
        EXPECT_TRUE(host.log.last().startsWith(QStringLiteral("Error: ")));
        EXPECT_TRUE(host.log.last().contains(QStringLiteral("printable ASCII")));
        EXPECT_EQ(network.pings, 0);
        EXPECT_TRUE(network.neighbour.isEmpty());
        EXPECT_FALSE(network.uploaded);
    }
}

} // namespace
} // namespace vestra
