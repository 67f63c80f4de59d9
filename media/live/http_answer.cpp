#include "media/live/http_answer.h"

#include <QList>

namespace vestra {

std::optional<HttpAnswer> parse_http_answer(const QByteArray &bytes, bool closed)
{
    const qsizetype head_end = bytes.indexOf("\r\n\r\n");
    if (head_end < 0)
        return std::nullopt;
    const QList<QByteArray> lines = bytes.left(head_end).split('\n');
    const QList<QByteArray> status_words = lines[0].trimmed().split(' ');
    if (status_words.size() < 2 || !status_words[0].startsWith("HTTP/1.")
        || status_words[1].size() != 3)
        return std::nullopt;
    bool numeric = false;
    HttpAnswer answer;
    answer.status = status_words[1].toInt(&numeric);
    if (!numeric || answer.status < 100)
        return std::nullopt;
    std::optional<qint64> length;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed().toLower() != "content-length")
            continue;
        bool ok = false;
        const qint64 value = line.mid(colon + 1).trimmed().toLongLong(&ok);
        if (!ok || value < 0 || (length && *length != value))
            return std::nullopt;
        length = value;
    }
    const qsizetype body_start = head_end + 4;
    const qint64 received = bytes.size() - body_start;
    if (length ? received < *length : !closed)
        return std::nullopt;
    answer.body = bytes.mid(body_start, length ? qsizetype(*length) : -1);
    return answer;
}

} // namespace vestra
