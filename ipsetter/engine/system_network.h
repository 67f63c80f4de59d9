#pragma once

#include "ipsetter/engine/setup_worker.h"

namespace vestra {

// The set-up's network work on this machine: a raw ICMP socket, the
// neighbour table through the "ip" command, FTP through libcurl. Raw
// sockets and the neighbour table need root or CAP_NET_RAW/CAP_NET_ADMIN.
class SystemNetwork : public SetupNetwork
{
public:
    SystemNetwork() = default;
    ~SystemNetwork() override;
    SystemNetwork(const SystemNetwork &) = delete;
    SystemNetwork &operator=(const SystemNetwork &) = delete;

    bool open_pinger(QString *error) override;
    PingResult ping(const Ipv4Bytes &address, quint16 sequence, QString *error) override;
    bool neighbour_set(const Ipv4Bytes &address, const MacAddress &mac, QString *error) override;
    void neighbour_delete(const Ipv4Bytes &address) override;
    bool ftp_login(const Ipv4Bytes &address, const FtpLogin &login) override;
    FtpFetch ftp_download(const Ipv4Bytes &address, const FtpLogin &login) override;
    bool ftp_upload(const Ipv4Bytes &address, const FtpLogin &login,
                    const QByteArray &file) override;
    void pause_ms(int ms) override;

private:
    int socket_ = -1;
};

} // namespace vestra
