// The installer against simulated devices in a private network made of
// network namespaces (tools/ipsetter-lab.sh): discovery, a wired set-up, a
// wireless set-up with WEP keys and the boot option, checked by the rows the
// tool prints and the config.ini each device holds afterwards.
#include "tests/support/files.h"
#include "tests/support/tool_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

namespace vestra {
namespace {

using testing::read_bytes;
using testing::run_tool;
using testing::write_bytes;

const QString kLabScript = QStringLiteral(IPSETTER_LAB_SCRIPT);

QString program(const char *name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1StringView(name);
}

// What a device ships with: LF line ends, as its own system writes them,
// except one CR LF value.
const QByteArray kShippedConfig = "<reset system>\n"
                                  "YES\r\n"
                                  "<install enabled>\n"
                                  "YES\n"
                                  "<subnet mask>\n"
                                  "255.255.255.0\n"
                                  "<SSID>\n"
                                  "default\n"
                                  "<wireless mode>\n"
                                  "0\n"
                                  "<channel>\n"
                                  "6\n"
                                  "<Tx rate>\n"
                                  "11M\n"
                                  "<preamble>\n"
                                  "Long preamble\n"
                                  "<data encryption>\n"
                                  "NO\n"
                                  "<authentication mode>\n"
                                  "open\n"
                                  "<key length>\n"
                                  "64 bit\n"
                                  "<key format>\n"
                                  "ASCII\n"
                                  "<key select>\n"
                                  "1\n"
                                  "<key 1>\n"
                                  "\n"
                                  "<key 2>\n"
                                  "\n"
                                  "<key 3>\n"
                                  "\n"
                                  "<key 4>\n";

struct Device
{
    const char *host_name;
    const char *address;      // empty: installation state
    const char *ftp_password; // empty: the factory password
};

// Four devices: d1 wired and d2 wireless, both with firmware that does not
// answer searches; d3 wired, old, its FTP password changed; d4 new firmware
// with its address.
const Device kDevices[] = {{"IP3132-ACME-0103", "", ""},
                           {"IP3133-ACME-0101", "", ""},
                           {"VS3101-Beta-0100", "", "changed"},
                           {"IP7134-Gamma-0300", "192.168.50.40", ""}};

class InstallerLab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "network namespaces need root; the installer's broadcasts and "
                            "pings run only inside namespaces made here";
        if (QProcess::execute(QStringLiteral("/usr/bin/python3"),
                              {QStringLiteral("-c"), QStringLiteral("import pyftpdlib")})
            != 0)
            GTEST_SKIP() << "python3-pyftpdlib is not installed (tools/bootstrap.sh)";
        run_tool(kLabScript, {QStringLiteral("sweep"), QStringLiteral("ipst")});
        name_ = QStringLiteral("ipst%1").arg(QCoreApplication::applicationPid());
        const auto up = run_tool(
            kLabScript, {QStringLiteral("up"), name_, QString::number(std::size(kDevices))});
        if (up.exit_code != 0)
            GTEST_SKIP() << "cannot make network namespaces: " << up.err.constData();
        lab_up_ = true;
        for (std::size_t k = 0; k < std::size(kDevices); ++k)
            start_device(static_cast<int>(k + 1), kDevices[k]);
    }

    void TearDown() override
    {
        for (auto &device : devices_) {
            device->kill();
            device->waitForFinished(3000);
        }
        devices_.clear();
        if (lab_up_)
            run_tool(kLabScript, {QStringLiteral("down"), name_});
    }

    // The config.ini device k ships with.
    virtual QByteArray shipped_config(int) const { return kShippedConfig; }

    QString ns(const QString &suffix) const { return name_ + QLatin1Char('-') + suffix; }
    QString ftp_root(int k) const { return dir_.filePath(QStringLiteral("d%1").arg(k)); }

    void start_device(int k, const Device &device)
    {
        QDir().mkpath(ftp_root(k));
        write_bytes(QDir(ftp_root(k)).filePath(QStringLiteral("config.ini")), shipped_config(k));
        QStringList args{QStringLiteral("netns"),
                         QStringLiteral("exec"),
                         ns(QStringLiteral("d%1").arg(k)),
                         program("ipdevice-sim"),
                         QStringLiteral("-i"),
                         QStringLiteral("eth0"),
                         QStringLiteral("--host-name"),
                         QLatin1StringView(device.host_name),
                         QStringLiteral("--ftp-root"),
                         ftp_root(k)};
        if (*device.address)
            args << QStringLiteral("--address") << QLatin1StringView(device.address);
        if (*device.ftp_password)
            args << QStringLiteral("--ftp-password") << QLatin1StringView(device.ftp_password);
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral("ip"), args);
        ASSERT_TRUE(process->waitForStarted());
        devices_.push_back(std::move(process));
    }

    // Everything a device printed so far.
    QByteArray device_log(int k)
    {
        auto &process = *devices_[static_cast<std::size_t>(k - 1)];
        process.waitForReadyRead(100);
        logs_[k] += process.readAllStandardOutput();
        return logs_[k];
    }

    // The tool in the installer's namespace; `without` drops capabilities
    // from its bounding set first (setpriv syntax, "-net_raw").
    testing::ToolRun installer(const QStringList &args, const QString &without = {})
    {
        QStringList command{QStringLiteral("netns"), QStringLiteral("exec"),
                            ns(QStringLiteral("pc"))};
        if (!without.isEmpty())
            command << QStringLiteral("setpriv") << QStringLiteral("--inh-caps=-all")
                    << QStringLiteral("--bounding-set=") + without;
        return run_tool(QStringLiteral("ip"), command << program("ipsetter-cli") << args);
    }

    QByteArray config_ini(int k) const
    {
        return read_bytes(QDir(ftp_root(k)).filePath(QStringLiteral("config.ini")));
    }

    // The neighbour entries the set-up made and left behind.
    QByteArray permanent_neighbours() const
    {
        return run_tool(QStringLiteral("ip"), {QStringLiteral("-n"), ns(QStringLiteral("pc")),
                                               QStringLiteral("neigh"), QStringLiteral("show"),
                                               QStringLiteral("nud"), QStringLiteral("permanent")})
            .out.trimmed();
    }

    // The last line of the tool's output, a row.
    static QJsonObject last_row(const QByteArray &out)
    {
        return QJsonDocument::fromJson(out.trimmed().split('\n').last()).object();
    }

    void wait_for_devices()
    {
        // Each device announces itself before the tests look for it.
        for (int k = 1; k <= static_cast<int>(std::size(kDevices)); ++k)
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return device_log(k).contains("dhcp> request"); }, 10000))
                << "device " << k << " did not start: " << device_log(k).constData();
    }

    QTemporaryDir dir_;
    QString name_;
    bool lab_up_ = false;
    std::vector<std::unique_ptr<QProcess>> devices_;
    std::map<int, QByteArray> logs_;
};

TEST_F(InstallerLab, SearchListsEachDeviceOnce)
{
    wait_for_devices();
    const auto run = installer({QStringLiteral("search")});
    ASSERT_EQ(run.exit_code, 0) << run.err.constData();
    std::map<QString, QJsonObject> rows;
    for (const QByteArray &line : run.out.trimmed().split('\n')) {
        const QJsonObject row = QJsonDocument::fromJson(line).object();
        EXPECT_EQ(row.size(), 11);
        rows[row.value(QStringLiteral("Series Number")).toString()] = row;
    }
    ASSERT_EQ(rows.size(), 4u) << run.out.constData();
    const auto cell = [&](const char *mac, const char *head) {
        return rows[QLatin1StringView(mac)].value(QLatin1StringView(head)).toString();
    };
    EXPECT_EQ(cell("00-02-D1-00-00-01", "Assigned"), QStringLiteral("No"));
    EXPECT_EQ(cell("00-02-D1-00-00-01", "Current IP Address"), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(cell("00-02-D1-00-00-01", "Wireless"), QStringLiteral("No"));
    EXPECT_EQ(cell("00-02-D1-00-00-01", "BRAND"), QStringLiteral("ACME"));
    EXPECT_EQ(cell("00-02-D1-00-00-02", "Assigned"), QStringLiteral("No"));
    EXPECT_EQ(cell("00-02-D1-00-00-02", "Wireless"), QStringLiteral("Yes"));
    EXPECT_EQ(cell("00-02-D1-00-00-03", "DRM support"), QStringLiteral("No"));
    EXPECT_EQ(cell("00-02-D1-00-00-04", "Assigned"), QStringLiteral("Yes"));
    EXPECT_EQ(cell("00-02-D1-00-00-04", "Current IP Address"), QStringLiteral("192.168.50.40"));
    EXPECT_EQ(cell("00-02-D1-00-00-04", "DRM support"), QStringLiteral("Yes"));
    EXPECT_TRUE(device_log(4).contains("search< acknowledgement"));
}

TEST_F(InstallerLab, WiredSetUpGivesTheAddressAndLeavesConfigAlone)
{
    wait_for_devices();
    const auto run = installer({QStringLiteral("set"), QStringLiteral("00-02-D1-00-00-01"),
                                QStringLiteral("192.168.50.21")});
    EXPECT_EQ(run.exit_code, 0) << run.out.constData();
    EXPECT_TRUE(run.out.contains("Message: Install OK\n"));
    const QJsonObject row = last_row(run.out);
    EXPECT_EQ(row.value(QStringLiteral("Assigned")).toString(), QStringLiteral("Yes"));
    EXPECT_EQ(row.value(QStringLiteral("Current IP Address")).toString(),
              QStringLiteral("192.168.50.21"));
    EXPECT_TRUE(device_log(1).contains("echo request to 192.168.50.21"));
    EXPECT_TRUE(device_log(1).contains("address taken"));
    EXPECT_EQ(read_bytes(QDir(ftp_root(1)).filePath(QStringLiteral("config.ini"))), kShippedConfig);
    // The static neighbour entry made for the set-up is gone again.
    const auto permanent =
        run_tool(QStringLiteral("ip"),
                 {QStringLiteral("-n"), ns(QStringLiteral("pc")), QStringLiteral("neigh"),
                  QStringLiteral("show"), QStringLiteral("nud"), QStringLiteral("permanent")});
    EXPECT_EQ(permanent.exit_code, 0);
    EXPECT_EQ(permanent.out.trimmed(), QByteArray());

    // The address is taken now: a second device cannot have it.
    const auto again = installer({QStringLiteral("set"), QStringLiteral("00-02-D1-00-00-03"),
                                  QStringLiteral("192.168.50.21")});
    EXPECT_EQ(again.exit_code, 1);
    EXPECT_TRUE(again.out.contains("Error: This IP address is invalid.\nPlease enter an valid IP "
                                   "then try again !\n"))
        << again.out.constData();
}

TEST_F(InstallerLab, WithoutRawSocketsTheSetUpSaysWhyAndLeavesTheRow)
{
    wait_for_devices();
    const auto run = installer({QStringLiteral("set"), QStringLiteral("00-02-D1-00-00-01"),
                                QStringLiteral("192.168.50.21")},
                               QStringLiteral("-net_raw"));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.out.startsWith("Error: Initial WinSock Failed: 1\nOperation not permitted "
                                   "(run as root or grant CAP_NET_RAW)\n"))
        << run.out.constData();
    EXPECT_EQ(last_row(run.out).value(QStringLiteral("Assigned")).toString(), QStringLiteral("No"));
    EXPECT_FALSE(device_log(1).contains("echo request"));
}

TEST_F(InstallerLab, BootOptionWritesNoIntoBothValues)
{
    wait_for_devices();
    // The factory password is refused; "Retry" with the changed one gets in.
    const auto run = installer({QStringLiteral("set"), QStringLiteral("00-02-D1-00-00-03"),
                                QStringLiteral("192.168.50.23"), QStringLiteral("--boot"),
                                QStringLiteral("--ftp-login"), QStringLiteral("21:changed")});
    EXPECT_EQ(run.exit_code, 0) << run.out.constData();
    EXPECT_TRUE(run.out.contains("Server Settings: FTP login refused on port 21; Retry\n"));
    QByteArray expected = kShippedConfig;
    expected.replace("<reset system>\nYES\r\n", "<reset system>\nNO\r\n");
    expected.replace("<install enabled>\nYES\n", "<install enabled>\nNO\n");
    EXPECT_EQ(read_bytes(QDir(ftp_root(3)).filePath(QStringLiteral("config.ini"))), expected);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return device_log(3).contains("config< new config.ini"); }, 3000));
}

TEST_F(InstallerLab, RefusedFtpLoginKeepsTheNewAddressWithoutTheBootOption)
{
    wait_for_devices();
    const auto run = installer({QStringLiteral("set"), QStringLiteral("00-02-D1-00-00-03"),
                                QStringLiteral("192.168.50.23"), QStringLiteral("--boot")});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.out.contains("Server Settings: FTP login refused on port 21; Cancel\n"
                                 "Error: IP can't be fixed\n"))
        << run.out.constData();
    EXPECT_EQ(last_row(run.out).value(QStringLiteral("Assigned")).toString(),
              QStringLiteral("Yes"));
    EXPECT_EQ(read_bytes(QDir(ftp_root(3)).filePath(QStringLiteral("config.ini"))), kShippedConfig);
}

TEST_F(InstallerLab, WirelessSetUpWithWepKeysRestartsTheDevice)
{
    wait_for_devices();
    const QString settings = dir_.filePath(QStringLiteral("wlan.json"));
    write_bytes(settings, R"({"mode": "adhoc", "ssid": "lobby", "channel": 11, "tx_rate": "5.5",
        "preamble": "short", "encryption": true, "auth_mode": "shared", "key_length": 128,
        "key_format": "ASCII", "key_in_use": 3,
        "keys": ["abcdefghijklm", "ABCDEFGHIJKLM", "0123456789abc", "key-four-here"]})");
    const auto run = installer({QStringLiteral("set"), QStringLiteral("00-02-D1-00-00-02"),
                                QStringLiteral("192.168.50.22"), QStringLiteral("--boot"),
                                QStringLiteral("--wireless"), settings});
    EXPECT_EQ(run.exit_code, 0) << run.out.constData();
    EXPECT_TRUE(run.out.contains("wireless: saved"));
    EXPECT_EQ(last_row(run.out).value(QStringLiteral("Assigned")).toString(),
              QStringLiteral("Yes"));
    const QByteArray expected = "<reset system>\r\nYES\r\n<install enabled>\r\nNO\r\n"
                                "<subnet mask>\r\n255.255.255.0\r\n<SSID>\r\nlobby\r\n"
                                "<wireless mode>\r\n1\r\n<channel>\r\n11\r\n<Tx rate>\r\n5.5M\r\n"
                                "<preamble>\r\nShort preamble\r\n<data encryption>\r\nYES\r\n"
                                "<authentication mode>\r\nshared\r\n<key length>\r\n128 bit\r\n"
                                "<key format>\r\nASCII\r\n<key select>\r\n3\r\n"
                                "<key 1>\r\nabcdefghijklm\r\n<key 2>\r\nABCDEFGHIJKLM\r\n"
                                "<key 3>\r\n0123456789abc\r\n<key 4>\r\nkey-four-here\r\n";
    EXPECT_EQ(read_bytes(QDir(ftp_root(2)).filePath(QStringLiteral("config.ini"))), expected);
    // It went silent, came back with the settings, and the watch saw it.
    const QByteArray log = device_log(2);
    EXPECT_TRUE(log.contains("restart: silent")) << log.constData();
    EXPECT_TRUE(log.contains("setting <SSID> lobby"));
    EXPECT_TRUE(log.contains("restart: back at 192.168.50.22"));
}

// Wireless settings the device cannot take: the tool says why and exits 2
// before any echo request, neighbour entry or upload.
TEST_F(InstallerLab, WirelessSettingsThatCannotBeUsedExitTwoAndChangeNothing)
{
    wait_for_devices();
    struct Case
    {
        const char *why;
        const char *mac;
        const char *json;
        const char *message;
    };
    const Case cases[] = {
        {"a server without wireless", "00-02-D1-00-00-01", R"({"ssid": "lobby"})",
         "Error: server 00-02-D1-00-00-01 has no wireless interface"},
        {"a key one character too long", "00-02-D1-00-00-02",
         R"({"ssid": "lobby", "encryption": true, "key_length": 64,
             "keys": ["abcde", "abcdef", "abcde", "abcde"]})",
         "Error: character length is too long, please enter exactly 5 characters"},
        {"a key too short", "00-02-D1-00-00-02",
         R"({"ssid": "lobby", "encryption": true, "keys": ["abcd", "abcde", "abcde", "abcde"]})",
         "Error: character length is insufficient, please enter exactly 5 characters"},
        {"a line break in the SSID", "00-02-D1-00-00-02", R"({"ssid": "lobby
<SSID>"})",
         "Error: The SSID may hold printable ASCII characters only"},
        {"a line break in a key", "00-02-D1-00-00-02",
         R"({"ssid": "lobby", "encryption": true, "keys": ["ab
d", "abcde", "abcde", "abcde"]})",
         "Error: Key 1 may hold printable ASCII characters only"},
        {"an SSID outside Latin-1", "00-02-D1-00-00-02", "{\"ssid\": \"\u9580\"}",
         "Error: The SSID may hold printable ASCII characters only"},
    };
    const QString settings = dir_.filePath(QStringLiteral("wlan.json"));
    for (const Case &c : cases) {
        write_bytes(settings, c.json);
        const auto run =
            installer({QStringLiteral("set"), QLatin1StringView(c.mac),
                       QStringLiteral("192.168.50.24"), QStringLiteral("--wireless"), settings});
        EXPECT_EQ(run.exit_code, 2) << c.why << ": " << run.out.constData();
        EXPECT_TRUE(run.out.contains(c.message)) << c.why << ": " << run.out.constData();
    }
    EXPECT_EQ(config_ini(1), kShippedConfig);
    EXPECT_EQ(config_ini(2), kShippedConfig);
    EXPECT_FALSE(device_log(1).contains("echo request"));
    EXPECT_FALSE(device_log(2).contains("echo request"));
    EXPECT_EQ(permanent_neighbours(), QByteArray());
}

// Device 1's config.ini is far larger than any real one.
class InstallerLabOversizedConfig : public InstallerLab
{
protected:
    QByteArray shipped_config(int k) const override
    {
        return k == 1 ? kShippedConfig + QByteArray(1024 * 1024, '#') : kShippedConfig;
    }
};

TEST_F(InstallerLabOversizedConfig, ConfigIniTooLargeGivesUpTheSetUpCleanly)
{
    wait_for_devices();
    const auto run = installer({QStringLiteral("set"), QStringLiteral("00-02-D1-00-00-01"),
                                QStringLiteral("192.168.50.21"), QStringLiteral("--boot")});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(run.out.contains("Error: config.ini too large\n")) << run.out.constData();
    EXPECT_FALSE(run.out.contains("Install OK"));
    // The address was given before the download; nothing was uploaded.
    EXPECT_EQ(last_row(run.out).value(QStringLiteral("Assigned")).toString(),
              QStringLiteral("Yes"));
    EXPECT_EQ(config_ini(1), shipped_config(1));
    EXPECT_FALSE(device_log(1).contains("config< new config.ini"));
    EXPECT_EQ(permanent_neighbours(), QByteArray());
}

} // namespace
} // namespace vestra
