/*
 * Converts the location list between file bytes and names, and decides which names may enter it.
 * Parsing is all or nothing: a bad header, a truncated entry or leftover bytes yield no list, not
 * a partial one.
 */
#include "media/recdb/location_list.h"

#include "common/big5_text.h"
#include "media/recdb/control_file.h"

namespace vestra {

std::optional<QList<QByteArray>> parse_location_list(const QByteArray &bytes)
{
    const auto count = read_control_header(bytes, ControlKind::location_list);
    if (!count)
        return std::nullopt;
    QList<QByteArray> names;
    qsizetype at = kControlHeaderSize;
    for (int i = 0; i < *count; ++i) {
        if (at >= bytes.size())
            return std::nullopt;
        // Without the unsigned cast a length of 200 would read as -56 where char is signed.
        const auto length = static_cast<std::uint8_t>(bytes[at]);
        if (bytes.size() - at - 1 < length)
            return std::nullopt;
        names.append(bytes.mid(at + 1, length));
        at += 1 + length;
    }
    if (at != bytes.size())
        return std::nullopt;
    return names;
}

QByteArray encode_location_list(const QList<QByteArray> &names)
{
    QByteArray bytes =
        control_header(ControlKind::location_list, static_cast<std::uint16_t>(names.size()));
    for (const QByteArray &name : names) {
        Q_ASSERT(name.size() <= 255);
        bytes.append(static_cast<char>(name.size()));
        bytes.append(name);
    }
    return bytes;
}

std::optional<QByteArray> location_name_bytes(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return std::nullopt;
    for (const QChar ch : name) {
        if (ch < u' ' || QStringView(u"/\\:*?\"<>|").contains(ch))
            return std::nullopt;
    }
    QByteArray bytes = encode_cp950(name);
    // A character cp950 cannot hold would not survive the round trip, so the name is refused
    // rather than stored altered.
    if (bytes.size() > 255 || decode_cp950(bytes) != name)
        return std::nullopt;
    return bytes;
}

} // namespace vestra
