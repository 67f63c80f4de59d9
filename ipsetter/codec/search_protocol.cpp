/*
 * Writes and reads the datagrams of the device search. A request or acknowledgement is a kind byte
 * and the four id bytes; a reply has a head of the same size, then items of tag, length and value.
 * parse_search_reply refuses the whole datagram at the first bad item, so a caller never gets a
 * partly read reply.
 */
#include "ipsetter/codec/search_protocol.h"

#include <algorithm>
#include <cstring>

namespace vestra {

namespace {

constexpr char kKindRequest = 1;
constexpr char kKindAcknowledgement = 3;
constexpr qsizetype kHeaderSize = 5;

QByteArray message(char kind, quint32 search_id)
{
    return QByteArray(1, kind) + search_id_bytes(search_id);
}

// mac_at and ipv4_at do not check sizes, so the parser relies on the exact lengths set here. An
// unknown tag fits no length and makes the whole reply invalid.
bool length_fits_tag(int tag, qsizetype length)
{
    switch (tag) {
    case 1:
    case 4:
        return length >= 1;
    case 2:
        return length == 6;
    case 3:
    case 5:
        return length == 4;
    default:
        return false;
    }
}

QString item_text(QByteArrayView value)
{
    // Latin-1 makes one character of each byte, so cutting the bytes also limits the characters.
    return QString::fromLatin1(value.first(std::min(value.size(), kServerNameMaxChars)));
}

} // namespace

QByteArray search_id_bytes(quint32 search_id)
{
    QByteArray bytes(4, '\0');
    std::memcpy(bytes.data(), &search_id, 4);
    return bytes;
}

QByteArray encode_search_request(quint32 search_id)
{
    return message(kKindRequest, search_id);
}

QByteArray encode_search_acknowledgement(quint32 search_id)
{
    return message(kKindAcknowledgement, search_id);
}

std::optional<SearchReply> parse_search_reply(QByteArrayView datagram)
{
    if (datagram.size() < kHeaderSize)
        return std::nullopt;
    SearchReply reply;
    reply.search_id = datagram.sliced(1, 4).toByteArray();
    qsizetype pos = kHeaderSize;
    while (pos < datagram.size()) {
        if (pos + 2 > datagram.size())
            return std::nullopt;
        const int tag = static_cast<unsigned char>(datagram[pos]);
        const qsizetype length = static_cast<unsigned char>(datagram[pos + 1]);
        if (!length_fits_tag(tag, length) || pos + 2 + length > datagram.size())
            return std::nullopt;
        const QByteArrayView value = datagram.sliced(pos + 2, length);
        // A repeated tag overwrites the earlier value. Tag 5 passes the length check but is not
        // stored.
        if (tag == 1)
            reply.server_name = item_text(value);
        else if (tag == 2)
            reply.mac = mac_at(value, 0);
        else if (tag == 3)
            reply.address = ipv4_at(value, 0);
        else if (tag == 4)
            reply.second_text = item_text(value);
        // A first item with a 6-byte value moves pos from 5 to 13. Even the smallest step is over
        // 2, so the loop ends.
        pos += 2 + length;
    }
    return reply;
}

} // namespace vestra
