// ipsetter-cli: the installer's search and set-up without a window, for
// scripts and tests. See --help.
#include "common/program_options.h"
#include "ipsetter/codec/wlan_keys.h"
#include "ipsetter/codec/wlan_settings_json.h"
#include "ipsetter/engine/discovery.h"
#include "ipsetter/engine/selection.h"
#include "ipsetter/engine/setup_thread.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace vestra {
namespace {

// Both commands use this limit: run_search listens for the whole of it, run_set gives up on an
// unlisted device after it. The usage text below spells it out as 5 s, so the two change together.
constexpr int kListenMs = 5000;

const char kUsage[] =
    "usage: ipsetter-cli search\n"
    "       ipsetter-cli set MAC IP [--boot] [--wireless FILE] [--ftp-login PORT:PASSWORD]\n"
    "search listens and searches for 5 s, then prints each found server as a JSON line.\n"
    "set gives the server MAC (00-02-D1-..., as listed) the address IP; --boot makes it\n"
    "permanent, --wireless FILE (a JSON object) sets up its wireless interface. Prints each\n"
    "message of the set-up and the row at the end; exits 0 on \"Install OK\", 2 when the\n"
    "wireless settings cannot be used (a setting the dialog refuses, or a server without\n"
    "wireless) before anything changes. When the factory FTP login is refused, --ftp-login\n"
    "answers the server settings once with \"Retry\"; without it, or when refused again, the\n"
    "answer is \"Cancel\".\n";

// The flush after each line lets a script that reads through a pipe see a message when it happens,
// not when the buffer fills.
void out(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void say(const QString &line)
{
    out(line.toUtf8());
}

// Answers the set-up from the command line: the wireless settings of the
// file, "Cancel" to the server settings dialog; every message printed.
class CliHost : public SetupHost
{
public:
    CliHost(ServerTable &table, std::optional<WlanSettings> wireless,
            std::optional<FtpLogin> retry_login)
        : table_(table)
        , wireless_(std::move(wireless))
        , retry_login_(std::move(retry_login))
    {}

    // Hands out a copy and keeps the settings, so asking again gets the same answer, unlike the
    // FTP login below.
    std::optional<WlanSettings> ask_wireless() override
    {
        say(wireless_ ? QStringLiteral("wireless: saved") : QStringLiteral("wireless: skipped"));
        return wireless_;
    }
    std::optional<FtpLogin> ask_server_settings(const FtpLogin &tried) override
    {
        // The swap empties retry_login_, so the login is offered once: a second refusal finds
        // nothing there and answers "Cancel". Returning the member without clearing it would offer
        // the same refused login again and again.
        std::optional<FtpLogin> answer;
        answer.swap(retry_login_);
        say(QStringLiteral("Server Settings: FTP login refused on port %1; %2")
                .arg(tried.port)
                .arg(answer ? QStringLiteral("Retry") : QStringLiteral("Cancel")));
        return answer;
    }
    void show_status(const QString &text) override { say(QStringLiteral("status: ") + text); }
    void set_status_text(const QString &text) override { say(QStringLiteral("status: ") + text); }
    void set_progress(int percent) override { say(QStringLiteral("progress: %1").arg(percent)); }
    void close_status() override {}
    void end_wait_cursor() override {}
    void message(const QString &text, const QString &caption) override
    {
        say(caption + QStringLiteral(": ") + text);
    }
    // Looks the row up by its MAC at each call and passes over a device that is not listed. The
    // row that run_set prints at the end shows these two cells.
    void mark_row(const QString &mac, const QString &address) override
    {
        if (const auto row = table_.find(mac)) {
            table_.set_cell(*row, kColCurrentIp, address);
            table_.set_cell(*row, kColAssigned, QLatin1StringView(kYes));
        }
    }

private:
    // The caller's table, held by reference: it has to outlive this host.
    ServerTable &table_;
    std::optional<WlanSettings> wireless_;
    std::optional<FtpLogin> retry_login_;
};

int run_search(QCoreApplication &app, Discovery &discovery)
{
    // Nothing is printed until the time is up, so a row shows what was gathered over the whole
    // wait. Finding no server is no error: nothing is printed and the exit code is still 0.
    QTimer::singleShot(kListenMs, &app, [&] {
        for (int i = 0; i < discovery.table().rowCount(); ++i)
            out(server_row_json(discovery.table().row(i)));
        app.exit(0);
    });
    return app.exec();
}

// Runs the event loop twice, first until the device is listed, then until the set-up thread ends.
// Returns 2 for arguments or wireless settings it cannot use, 1 for a device that is not found, is
// already assigned or fails its set-up, and 0 on success.
int run_set(QCoreApplication &app, Discovery &discovery, const QStringList &args)
{
    // args[0] is the program's name, so the MAC is at 2 and the IP at 3. value() gives an empty
    // string for a missing word, which lets the check of the count wait until the options are
    // read.
    const QString mac_arg = args.value(2);
    const auto mac = parse_mac_text(mac_arg);
    // indexOf gives -1 for an absent option and place 0 holds the program's name, so "> 0" below
    // means the option was given.
    const int wireless_at = static_cast<int>(args.indexOf(QStringLiteral("--wireless")));
    const int login_at = static_cast<int>(args.indexOf(QStringLiteral("--ftp-login")));
    std::optional<FtpLogin> retry_login;
    if (login_at > 0) {
        const QString login = args.value(login_at + 1);
        // The first colon splits, so a password may hold more of them: "2121:a:b" is port 2121
        // with password "a:b". Without a colon the index is -1 and retry_login stays empty, even
        // if the text is a number.
        const qsizetype colon = login.indexOf(QLatin1Char(':'));
        bool port_ok = false;
        const int port = login.left(colon).toInt(&port_ok);
        if (colon > 0 && port_ok)
            retry_login = FtpLogin{port, login.mid(colon + 1)};
    }
    // A --ftp-login that could not be read is an error here and is not dropped; otherwise the
    // set-up would run and answer "Cancel" where a retry was asked for.
    if (!mac || args.size() < 4 || (wireless_at > 0 && wireless_at + 1 >= args.size())
        || (login_at > 0 && !retry_login)) {
        std::fputs("ipsetter-cli: wrong arguments to set (see --help)\n", stderr);
        return 2;
    }
    std::optional<WlanSettings> wireless;
    if (wireless_at > 0) {
        QFile file(args[wireless_at + 1]);
        QString error;
        if (file.open(QIODevice::ReadOnly))
            wireless = wlan_settings_from_json(file.readAll(), &error);
        else
            error = file.errorString();
        // An error text from reading is kept, and only settings read without one are validated.
        // All this comes before the wait for the device, so a bad file ends the command with
        // nothing changed.
        if (wireless && error.isEmpty())
            error = validate_wlan_settings(*wireless);
        if (!wireless || !error.isEmpty()) {
            say(QStringLiteral("Error: ") + error);
            return 2;
        }
    }

    // The device must be listed first, as in the window: wait for it.
    const QString key = mac_text(*mac);
    QTimer poll;
    int waited = 0;
    // Counts ticks, not clock time: 50 ticks of 100 ms reach kListenMs. Both outcomes leave the
    // loop with 0, and the find() after it tells them apart.
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        waited += poll.interval();
        if (discovery.table().find(key) || waited >= kListenMs)
            app.exit(0);
    });
    poll.start(100);
    app.exec();
    poll.stop();
    const auto row = discovery.table().find(key);
    if (!row) {
        say(QStringLiteral("Error: no server %1 found").arg(key));
        return 1;
    }
    if (discovery.table().row(*row)[kColAssigned] != QLatin1StringView(kNo)) {
        say(QStringLiteral("Error: ") + QLatin1StringView(kAlreadyAssigned));
        out(server_row_json(discovery.table().row(*row)));
        return 1;
    }

    SetupRequest request;
    request.mac = *mac;
    request.address_text = args[3];
    request.wireless = discovery.table().row(*row)[kColWireless] == QLatin1StringView(kYes);
    // Only the listed row tells whether there is a wireless interface, so this refusal has to
    // follow the wait; it still comes before the set-up thread starts.
    if (wireless && !request.wireless) {
        say(QStringLiteral("Error: server %1 has no wireless interface; --wireless cannot be "
                           "applied")
                .arg(key));
        return 2;
    }
    request.keep_address_at_boot = args.contains(QStringLiteral("--boot"));
    // Declared before the thread object, so it is destroyed after it and stays valid for as long
    // as setup exists.
    CliHost host(discovery.table(), wireless, retry_login);
    SetupThread setup(request, &app, host);
    // Connected before start(), so the end of a very short run is not missed. With app as the
    // context the call is queued to the main thread, so it takes effect inside exec() even if the
    // thread has already finished by then.
    QObject::connect(&setup, &QThread::finished, &app, [&] { app.exit(0); });
    setup.start();
    app.exec();
    out(server_row_json(discovery.table().row(*row)));
    return setup.succeeded() ? 0 : 1;
}

} // namespace
} // namespace vestra

int main(int argc, char **argv)
{
    using namespace vestra;
    ProgramOptions options(QStringLiteral("ipsetter-cli"), QString::fromLatin1(kUsage),
                           ProgramOptions::Arguments::command);
    options.process(argc, argv);
    // The commands read their words at argv's places, after the program's name.
    const QStringList args = QStringList{QStringLiteral("ipsetter-cli")} + options.words();
    // A missing command reads as an empty string and gets the same error as an unknown one.
    const QString command = args.value(1);
    if (command != QLatin1StringView("search") && command != QLatin1StringView("set"))
        options.fail(QStringLiteral("the command is search or set"));
    QCoreApplication app(argc, argv);
    Discovery discovery(local_subnets());
    // Connected before start(), so an error raised while starting is printed too.
    QObject::connect(&discovery, &Discovery::error, &app,
                     [](const QString &text, const QString &caption) {
                         say(caption + QStringLiteral(": ") + text);
                     });
    // Both commands need this: run_set can only work on a device that discovery has listed.
    discovery.start();
    discovery.search();
    return command == QLatin1StringView("search") ? run_search(app, discovery)
                                                  : run_set(app, discovery, args);
}
