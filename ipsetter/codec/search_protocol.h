#pragma once

#include "ipsetter/codec/address_text.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace vestra {

inline constexpr quint16 kSearchDevicePort = 10000;
inline constexpr quint16 kSearchReplyPort = 9000;
inline constexpr qsizetype kSearchReplyMaxSize = 150;
inline constexpr qsizetype kServerNameMaxChars = 40;

// The identifier travels as the four bytes of the number in this machine's
// byte order and is compared as those bytes.
QByteArray encode_search_request(quint32 search_id);
QByteArray encode_search_acknowledgement(quint32 search_id);
QByteArray search_id_bytes(quint32 search_id);

// A checked reply. Items a reply does not carry stay empty: a reply without
// a MAC item has the all-zero MAC, which no listed device has.
struct SearchReply
{
    QByteArray search_id; // four bytes as received
    QString server_name;  // at most 40 characters
    MacAddress mac{};
    Ipv4Bytes address{};
    QString second_text; // at most 40 characters
};

// Nothing unless the reply is at least five bytes, every item has a known
// tag and its length, and the items end exactly at the end.
std::optional<SearchReply> parse_search_reply(QByteArrayView datagram);

} // namespace vestra
