/*
 * Gives one device its IP address and, when asked, changes its config.ini. run checks the input,
 * assign_address ties the address to the device's MAC and pings until it answers, and
 * upload_configuration fetches, rewrites and returns the file over FTP; new wireless settings also
 * need watch_restart to see the device come back. The stop flag is looked at between steps and
 * does not cut short a network call or dialog in progress.
 */
#include "ipsetter/engine/setup_worker.h"

#include "ipsetter/codec/config_ini.h"
#include "ipsetter/codec/wlan_keys.h"

namespace vestra {

namespace {

constexpr int kAddressTries = 9;
constexpr int kRestartPasses = 15;
const QString kError = QStringLiteral("Error");
const QString kInstallFail = QStringLiteral("Install Fail");
const QString kCannotFix = QStringLiteral("IP can't be fixed");

} // namespace

SetupWorker::SetupWorker(SetupRequest request, SetupHost &host, SetupNetwork &network)
    : request_(std::move(request))
    , host_(host)
    , network_(network)
{}

void SetupWorker::pause(int ms)
{
    // Skips only pauses that have not begun; one already running lasts its full time.
    if (!stop_)
        network_.pause_ms(ms);
}

bool SetupWorker::run()
{
    std::optional<WlanSettings> wireless;
    if (request_.wireless)
        wireless = host_.ask_wireless();
    // Whoever answered, config.ini gets nothing it cannot carry as it is.
    if (wireless) {
        if (const QString problem = validate_wlan_settings(*wireless); !problem.isEmpty()) {
            host_.message(problem, kError);
            return false;
        }
    }

    QString error;
    if (!network_.open_pinger(&error)) {
        host_.message(error, kError);
        return false;
    }
    const auto address = parse_ipv4(request_.address_text);
    if (!address || *address == Ipv4Bytes{}) {
        host_.message(QStringLiteral("You must select one WebCam server and\nfill the correct IP "
                                     "address\n"),
                      kError);
        return false;
    }
    address_ = *address;

    host_.show_status(QStringLiteral("Checking the IP address if it is valid..."));
    // Removes any entry left for this address, so that the probe finds whoever really holds it and
    // not the MAC of an earlier set-up.
    network_.neighbour_delete(address_);
    host_.set_progress(10);

    bool ok = assign_address();
    // config.ini is touched only to keep the address at boot or to carry wireless settings;
    // otherwise the answered ping completes the set-up.
    if (ok && (request_.keep_address_at_boot || wireless))
        ok = upload_configuration(wireless);
    else if (ok)
        ok = succeed();

    host_.end_wait_cursor();
    // Reached after success and failure of the steps above, so the entry made for the set-up does
    // not stay and tie the address to this MAC.
    network_.neighbour_delete(address_);
    return ok;
}

bool SetupWorker::fail(const QString &text)
{
    host_.close_status();
    host_.message(text, kError);
    return false;
}

bool SetupWorker::succeed()
{
    host_.close_status();
    host_.message(QLatin1StringView(kInstallOk), QStringLiteral("Message"));
    host_.mark_row(mac_text(request_.mac), ipv4_text(address_));
    return true;
}

bool SetupWorker::assign_address()
{
    QString error;
    // Here silence is the wanted result: an answer means that some host already uses the address.
    const PingResult probe = network_.ping(address_, 0, &error);
    if (probe == PingResult::kAnswered)
        return fail(QStringLiteral("This IP address is invalid.\nPlease enter an valid IP then "
                                   "try again !"));
    if (probe == PingResult::kError)
        return fail(error);

    host_.set_status_text(
        QStringLiteral("This IP is valid.\nSetting and waiting for response from server."));
    host_.set_progress(20);
    // With this entry the system sends packets for the address straight to the MAC without asking
    // by ARP, so the pings reach the device before it has the address.
    if (!network_.neighbour_set(address_, request_.mac, &error))
        return fail(error);
    pause(1000);
    host_.set_progress(30);
    pause(1000);
    host_.set_progress(40);

    bool answered = false;
    // Sequences 1 to 9 follow the probe's 0. At up to 2 s each, a silent device takes about 18 s
    // to fail; a stop request ends the loop unanswered and fails the same way.
    for (int sequence = 1; sequence <= kAddressTries && !answered && !stop_; ++sequence) {
        const PingResult result = network_.ping(address_, static_cast<quint16>(sequence), &error);
        if (result == PingResult::kError)
            return fail(error);
        answered = result == PingResult::kAnswered;
    }
    if (!answered)
        return fail(kInstallFail);
    // Marked before any FTP work, since the device already answers at the address even if the
    // upload fails later.
    host_.mark_row(mac_text(request_.mac), ipv4_text(address_));
    return true;
}

bool SetupWorker::upload_configuration(const std::optional<WlanSettings> &wireless)
{
    host_.set_progress(50);
    pause(2000);
    FtpLogin login{21, default_ftp_password(request_.mac)};
    // The first try uses the password derived from the MAC. After each refusal the operator may
    // supply another login, without a limit, until one works or the dialog is cancelled.
    while (!stop_ && !network_.ftp_login(address_, login)) {
        const auto retry = host_.ask_server_settings(login);
        if (!retry)
            return fail(kCannotFix);
        login = *retry;
    }
    host_.set_progress(60);
    const FtpFetch download = stop_ ? FtpFetch{} : network_.ftp_download(address_, login);
    // Comes before the contents are used: uploading a file that was cut off would lose its tail on
    // the device.
    if (download.too_large)
        return fail(QLatin1StringView(kConfigTooLarge));
    const std::optional<QByteArray> &file = download.contents;
    if (!file)
        return fail(kCannotFix);
    const QByteArray rewritten =
        wireless ? rewrite_config_wireless(*file, *wireless, request_.keep_address_at_boot)
                 : rewrite_config_boot(*file);
    if (!network_.ftp_upload(address_, login, rewritten))
        return fail(kCannotFix);
    host_.set_progress(70);
    if (!wireless)
        return succeed();
    return watch_restart() ? succeed() : fail(kInstallFail);
}

// The device restarts after taking its new settings: it must fall silent
// and answer again.
bool SetupWorker::watch_restart()
{
    bool went_down = false;
    for (int pass = 0; pass < kRestartPasses && !stop_; ++pass) {
        pause(1000);
        // Passes 0, 1 and 2 show 80, 90 and 100; later passes stay at 100.
        host_.set_progress(std::min(80 + 10 * pass, 100));
        QString error;
        const bool answered =
            network_.ping(address_, static_cast<quint16>(pass), &error) == PingResult::kAnswered;
        // Answers count only after a silent pass. With answers on passes 0 and 1, silence on 2 to
        // 4 and an answer on 5, it returns true on 5; a device that never falls silent ends in
        // false. A ping error counts as silence.
        if (!answered)
            went_down = true;
        else if (went_down)
            return true;
    }
    return false;
}

} // namespace vestra
