#include "station/message/message_codec.h"

#include "common/big5_text.h"

#include <QRegularExpression>

namespace vestra {
namespace {

const QString kLineEnd = QStringLiteral("\r\n");

} // namespace

QByteArray encode_message(int type, const QStringList &fields)
{
    QStringList lines{QStringLiteral("@"), QString(QChar(type))};
    lines += fields;
    lines.append(QStringLiteral("%"));
    return encode_cp950(lines.join(kLineEnd));
}

QByteArray encode_broadcast(const QString &text)
{
    return "@#" + encode_cp950(text) + "%";
}

QByteArray encode_door_event(const DoorEvent &event)
{
    QString message = event.message;
    message.replace(u'%', QStringLiteral("％"));
    return encode_broadcast(QString::number(event.door) + u':' + message);
}

std::optional<DoorEvent> parse_door_event(const QString &broadcast_text)
{
    // A panel's message starts with its time of day, or with the date and
    // the time, after the location and "/".
    static const QRegularExpression kEvent(
        QStringLiteral("^(\\d{1,2}):(.*/.*\\d\\d:\\d\\d:\\d\\d.*)$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = kEvent.match(broadcast_text);
    if (!match.hasMatch())
        return std::nullopt;
    return DoorEvent{match.captured(1).toInt(), match.captured(2)};
}

bool datastr_check(const QStringList &lines)
{
    return !lines.isEmpty() && lines.first() == u"@" && lines.last() == u"%";
}

std::optional<RemoteMessage> decode_message(const QByteArray &bytes)
{
    const QStringList lines = decode_cp950(bytes).split(kLineEnd);
    if (!datastr_check(lines) || lines.size() < 2)
        return std::nullopt;
    RemoteMessage message;
    if (lines.size() > 2 && lines[1].size() == 1)
        message.type = lines[1][0].unicode();
    if (lines.size() > 3)
        message.fields = lines.mid(2, lines.size() - 3);
    return message;
}

std::optional<QString> decode_broadcast(const QByteArray &bytes)
{
    if (!bytes.startsWith("@#") || !bytes.endsWith('%') || bytes.size() < 3)
        return std::nullopt;
    return decode_cp950(bytes.mid(2, bytes.size() - 3));
}

} // namespace vestra
