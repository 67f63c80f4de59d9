#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vestra {

// FTP as user "root" in binary mode. The file stays in memory: config.ini is
// small, so nothing is left on disk between download and upload.
bool ftp_check_login(const QString &host, int port, const QString &password);

// A download of at most max_bytes: a server that says or sends more is cut
// off there, whatever it announced, so it cannot fill the memory.
struct FtpFetch
{
    std::optional<QByteArray> contents; // nothing when the transfer failed
    bool too_large = false;             // more than max_bytes
};
FtpFetch ftp_fetch(const QString &host, int port, const QString &password, const QString &file_name,
                   qsizetype max_bytes);
bool ftp_store(const QString &host, int port, const QString &password, const QString &file_name,
               const QByteArray &contents);

} // namespace vestra
