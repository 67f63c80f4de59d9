#pragma once

#include "ipsetter/codec/address_text.h"
#include "ipsetter/codec/wlan_settings.h"
#include "ipsetter/engine/ftp_transfer.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <optional>

namespace vestra {

struct FtpLogin
{
    int port = 21;
    QString password;
};

// What the set-up asks of the window (or the command line). Called from the
// worker's thread; implementations take it to their own.
class SetupHost
{
public:
    virtual ~SetupHost() = default;
    // The wireless dialog: the settings when saved, nothing when skipped.
    virtual std::optional<WlanSettings> ask_wireless() = 0;
    // The server settings dialog: "Retry" with the login, nothing for "Cancel".
    virtual std::optional<FtpLogin> ask_server_settings(const FtpLogin &tried) = 0;
    virtual void show_status(const QString &text) = 0; // with the wait cursor
    virtual void set_status_text(const QString &text) = 0;
    virtual void set_progress(int percent) = 0;
    virtual void close_status() = 0;
    virtual void end_wait_cursor() = 0;
    virtual void message(const QString &text, const QString &caption) = 0;
    // The device has the address: its row shows it as assigned.
    virtual void mark_row(const QString &mac_text, const QString &address) = 0;
};

enum class PingResult { kAnswered, kTimeout, kError };

// The network work of a set-up: echo requests, the neighbour table, FTP.
class SetupNetwork
{
public:
    virtual ~SetupNetwork() = default;
    // Opens the echo socket; false with the message for the operator.
    virtual bool open_pinger(QString *error) = 0;
    // One echo request with the sequence number, then up to 2 s for an answer.
    virtual PingResult ping(const Ipv4Bytes &address, quint16 sequence, QString *error) = 0;
    virtual bool neighbour_set(const Ipv4Bytes &address, const MacAddress &mac, QString *error) = 0;
    virtual void neighbour_delete(const Ipv4Bytes &address) = 0;
    virtual bool ftp_login(const Ipv4Bytes &address, const FtpLogin &login) = 0;
    // config.ini, cut off past kMaxConfigBytes.
    virtual FtpFetch ftp_download(const Ipv4Bytes &address, const FtpLogin &login) = 0;
    virtual bool ftp_upload(const Ipv4Bytes &address, const FtpLogin &login,
                            const QByteArray &file) = 0;
    virtual void pause_ms(int ms) = 0;
};

struct SetupRequest
{
    MacAddress mac{};
    QString address_text;              // the address field
    bool wireless = false;             // the row is a wireless device
    bool keep_address_at_boot = false; // "Use this IP whenever system boots"
};

inline constexpr auto kInstallOk = "Install OK";
inline constexpr auto kConfigTooLarge = "config.ini too large";
// A device's config.ini is a few KB; more is a fault or an attack.
inline constexpr qsizetype kMaxConfigBytes = 64 * 1024;

// The set-up of one device: address by neighbour entry and echo requests,
// then, when asked, config.ini over FTP and the watch of its restart. Runs
// to its end on the calling thread; request_stop() makes it give up soon.
class SetupWorker
{
public:
    SetupWorker(SetupRequest request, SetupHost &host, SetupNetwork &network);
    bool run(); // true on "Install OK"
    void request_stop() { stop_ = true; }

private:
    bool assign_address();
    bool upload_configuration(const std::optional<WlanSettings> &wireless);
    bool watch_restart();
    bool fail(const QString &text);
    bool succeed();
    void pause(int ms);

    SetupRequest request_;
    SetupHost &host_;
    SetupNetwork &network_;
    Ipv4Bytes address_{};
    std::atomic<bool> stop_{false};
};

} // namespace vestra
