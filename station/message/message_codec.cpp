/*
 * Converts between message structures and CP950 bytes without keeping any state. Encoding joins
 * the frame lines and fields with CR LF; decoding splits at the same mark and gives nothing when
 * the frame is wrong, so callers must test the result.
 */
#include "station/message/message_codec.h"

#include "common/big5_text.h"

namespace vestra {
namespace {

const QString kLineEnd = QStringLiteral("\r\n");

} // namespace

QByteArray encode_message(int type, const QStringList &fields)
{
    // Type 1 with the single field "0" becomes ten bytes: "@", CR LF, the byte 1, CR LF, "0", CR
    // LF, "%".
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
    QString line = event.message;
    line.replace(u'%', QStringLiteral("％"));
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return encode_message(message_type::subscribe, {QString::number(event.door), line});
}

std::optional<DoorEvent> door_event_of(const RemoteMessage &message)
{
    if (message.type != message_type::subscribe || message.fields.size() != 2)
        return std::nullopt;
    bool ok = false;
    const int door = message.fields[0].toInt(&ok);
    if (!ok)
        return std::nullopt;
    return DoorEvent{door, message.fields[1]};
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
    // The shortest broadcast is "@#%", with empty text. For "@#hi%", five bytes, mid(2, 2) gives
    // "hi".
    if (!bytes.startsWith("@#") || !bytes.endsWith('%') || bytes.size() < 3)
        return std::nullopt;
    return decode_cp950(bytes.mid(2, bytes.size() - 3));
}

} // namespace vestra
