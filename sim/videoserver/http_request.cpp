/*
 * Finds the end of an HTTP request head, parses the head and builds response heads. A caller
 * collects bytes until http_head_end() gives a position, then hands that many bytes to
 * parse_http_request(). Only the request line and Basic authorisation are taken from the head.
 */
#include "sim/videoserver/http_request.h"

#include <QUrl>

namespace vestra {

qsizetype http_head_end(const QByteArray &buffer)
{
    // For "GET / HTTP/1.0" and a blank line, the match is at 14 and the result is 18.
    const qsizetype at = buffer.indexOf("\r\n\r\n");
    return at < 0 ? -1 : at + 4;
}

std::optional<HttpRequest> parse_http_request(QByteArrayView head)
{
    const QList<QByteArray> lines = head.toByteArray().split('\n');
    const QList<QByteArray> request_line = lines.value(0).trimmed().split(' ');
    // Exactly three parts are needed, so a doubled space, which splits into four, is refused.
    if (request_line.size() != 3 || !request_line[2].startsWith("HTTP/")
        || !request_line[1].startsWith('/'))
        return std::nullopt;
    HttpRequest request;
    request.method = request_line[0];
    const QUrl target(QString::fromLatin1(request_line[1]), QUrl::StrictMode);
    if (!target.isValid())
        return std::nullopt;
    request.path = target.path();
    request.query = QUrlQuery(target.query());
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed().toLower() != "authorization")
            continue;
        const QList<QByteArray> value = line.mid(colon + 1).trimmed().split(' ');
        // Other schemes and undecodable values leave user unset; the request itself still parses.
        if (value.size() != 2 || value[0].toLower() != "basic")
            continue;
        const auto decoded =
            QByteArray::fromBase64Encoding(value[1], QByteArray::AbortOnBase64DecodingErrors);
        // Splits at the first colon, so "a:b:c" is user "a" with password "b:c".
        const qsizetype split = decoded ? decoded.decoded.indexOf(':') : -1;
        if (split < 0)
            continue;
        request.user = QString::fromUtf8(decoded.decoded.left(split));
        request.password = QString::fromUtf8(decoded.decoded.mid(split + 1));
    }
    return request;
}

QByteArray http_response_head(int status, QByteArrayView reason, QByteArrayView content_type,
                              qint64 content_length, QByteArrayView extra_headers)
{
    QByteArray head = "HTTP/1.0 " + QByteArray::number(status) + ' ' + reason.toByteArray()
                      + "\r\nServer: videoserver-sim\r\nConnection: close\r\n";
    if (!content_type.isEmpty())
        head += "Content-Type: " + content_type.toByteArray() + "\r\n";
    // A negative length leaves the header out, for a body whose length is not known beforehand.
    if (content_length >= 0)
        head += "Content-Length: " + QByteArray::number(content_length) + "\r\n";
    // Each extra header must bring its own line end, because the last CR LF here makes the blank
    // line.
    return head + extra_headers.toByteArray() + "\r\n";
}

} // namespace vestra
