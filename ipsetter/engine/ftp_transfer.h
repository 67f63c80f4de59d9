#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vestra {

// FTP as user "root" in binary mode. The file stays in memory: config.ini is
// small, so nothing is left on disk between download and upload.
bool ftp_check_login(const QString &host, int port, const QString &password);
std::optional<QByteArray> ftp_fetch(const QString &host, int port, const QString &password,
                                    const QString &file_name);
bool ftp_store(const QString &host, int port, const QString &password, const QString &file_name,
               const QByteArray &contents);

} // namespace vestra
