/*
 * Builds the text of a GET request and reads the answer back without touching a socket. The caller
 * collects bytes and passes the whole buffer to the parser again after each read, since the parser
 * keeps no state between calls.
 */
#include "media/live/http_answer.h"

#include <QList>

namespace vestra {

QByteArray basic_authorization(const QString &user, const QString &password)
{
    if (user.isEmpty())
        return {};
    return "Authorization: Basic " + (user + u':' + password).toUtf8().toBase64() + "\r\n";
}

QByteArray http_get_request(const QByteArray &path, const QString &host, const QString &user,
                            const QString &password)
{
    // Under HTTP/1.0 the server closes the connection after its answer by default, which marks the
    // end of a body without a length. The last line end makes the blank line that closes the head.
    return "GET " + path + " HTTP/1.0\r\nHost: " + host.toUtf8() + "\r\n"
           + basic_authorization(user, password) + "\r\n";
}

std::optional<int> http_status(const QByteArray &status_line)
{
    const QList<QByteArray> words = status_line.trimmed().split(' ');
    // The code must have three characters and be at least 100, so "099" reads as 99 and is turned
    // down.
    if (words.size() < 2 || !words[0].startsWith("HTTP/1.") || words[1].size() != 3)
        return std::nullopt;
    bool numeric = false;
    const int status = words[1].toInt(&numeric);
    if (!numeric || status < 100)
        return std::nullopt;
    return status;
}

std::optional<HttpAnswer> parse_http_answer(const QByteArray &bytes, bool closed)
{
    const qsizetype head_end = bytes.indexOf("\r\n\r\n");
    if (head_end < 0)
        return std::nullopt;
    const QList<QByteArray> lines = bytes.left(head_end).split('\n');
    const std::optional<int> status = http_status(lines[0]);
    if (!status)
        return std::nullopt;
    HttpAnswer answer;
    answer.status = *status;
    std::optional<qint64> length;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed().toLower() != "content-length")
            continue;
        bool ok = false;
        const qint64 value = line.mid(colon + 1).trimmed().toLongLong(&ok);
        // A repeated length must agree: 5 and 5 pass, 5 and 6 give nothing.
        if (!ok || value < 0 || (length && *length != value))
            return std::nullopt;
        length = value;
    }
    const qsizetype body_start = head_end + 4;
    const qint64 received = bytes.size() - body_start;
    // With a length of 5 and "abc" received, 3 is less than 5, so the answer is not whole yet.
    if (length ? received < *length : !closed)
        return std::nullopt;
    answer.body = bytes.mid(body_start, length ? qsizetype(*length) : -1);
    return answer;
}

} // namespace vestra
