#pragma once

#include <QByteArray>
#include <QString>
#include <QUrlQuery>

#include <optional>

namespace vestra {

// The head of one HTTP request as the simulated video server needs it.
struct HttpRequest
{
    QByteArray method;
    QString path;
    QUrlQuery query;
    std::optional<QString> user; // from Basic authorisation, when sent
    QString password;
};

// A peer cannot make the server buffer without bound.
inline constexpr qsizetype max_request_head = 8192;

// The end of the request head in buffer (just past the blank line), or -1.
qsizetype http_head_end(const QByteArray &buffer);
// Parses a request head; nothing when it is not a well-formed request line.
std::optional<HttpRequest> parse_http_request(QByteArrayView head);

QByteArray http_response_head(int status, QByteArrayView reason, QByteArrayView content_type,
                              qint64 content_length, QByteArrayView extra_headers = {});

} // namespace vestra
