#pragma once

#include "ipsetter/codec/address_text.h"

#include <QObject>
#include <QProcess>
#include <QTimer>

#include <optional>

class QSocketNotifier;
class QUdpSocket;

namespace vestra {

struct IpDeviceOptions
{
    QString interface;    // the device's own network interface (its MAC is the device's)
    QByteArray host_name; // model-brand-version, sent in its DHCP requests
    std::optional<Ipv4Bytes> address; // none: the installation state
    int prefix_length = 24;
    QString ftp_root; // folder holding config.ini, served over FTP
    quint16 ftp_port = 21;
    QString ftp_password; // empty: the factory password made from the MAC
    QString python = QStringLiteral("/usr/bin/python3"); // with pyftpdlib
    int restart_ms = 3000;
    int dhcp_interval_ms = 1000;
};

// One video server as the installer meets it, on its own interface (run it
// inside a network namespace): DHCP requests while it starts, search
// answers when its firmware supports them, the address of the first echo
// request sent to its MAC in its installation state, config.ini over FTP,
// and a restart after each upload. Every exchange goes to trace().
class IpDeviceSimulator : public QObject
{
    Q_OBJECT
public:
    explicit IpDeviceSimulator(IpDeviceOptions options, QObject *parent = nullptr);
    ~IpDeviceSimulator() override;

    bool start(QString *error);
    // Console commands; the answer to print.
    QString execute(const QString &line);
    bool quit_requested() const { return quit_; }

    static const QString kHelp;

signals:
    void trace(const QString &line);

private:
    void send_dhcp_request();
    void send_dhcp_ack(const QStringList &words);
    void read_search();
    void read_packet();
    void watch_config();
    void restart();
    void come_back();
    void reboot();
    bool set_address(const std::optional<Ipv4Bytes> &address);
    QByteArray config_value(const QByteArray &tag) const;

    IpDeviceOptions options_;
    MacAddress mac_{};
    int interface_index_ = 0;
    bool search_support_ = false;
    std::optional<Ipv4Bytes> address_;
    bool restarting_ = false;
    int dhcp_client_socket_ = -1;
    int dhcp_server_socket_ = -1;
    int packet_socket_ = -1;
    QSocketNotifier *packet_notifier_ = nullptr;
    QUdpSocket *search_socket_ = nullptr;
    QProcess ftp_server_;
    QTimer dhcp_timer_;
    QTimer config_timer_;
    QByteArray config_seen_;
    QByteArray config_candidate_;
    quint32 transaction_ = 0;
    bool quit_ = false;
};

} // namespace vestra
