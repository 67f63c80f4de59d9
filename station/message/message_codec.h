#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace vestra {

// Messages between the station and its remote clients, as pure functions
// over bytes. A message is Big5 text: "@", the type character (byte value 1
// to 6), the type's fields, "%", one per line, CR LF between lines and none
// after "%". A broadcast is "@#", the text and "%" on one line.
// Longer than any message either side sends: a longer one is broken.
inline constexpr qsizetype kMaxMessageBytes = 64 * 1024;

namespace message_type {
constexpr int login = 1;
constexpr int door_data = 2;
constexpr int command = 3;
constexpr int doorbell = 4;
constexpr int alarm = 5;
constexpr int query = 6;
} // namespace message_type

struct RemoteMessage
{
    // Byte value of the type line's single character; 0 when that line is
    // missing or holds anything else.
    int type = 0;
    QStringList fields;

    friend bool operator==(const RemoteMessage &, const RemoteMessage &) = default;
};

QByteArray encode_message(int type, const QStringList &fields);
QByteArray encode_broadcast(const QString &text);

// A door panel's message for the clients' event feeds. It travels in the
// broadcast form, which every client already reads and shows, as the line
// the station's event box shows: the door number, ":", the location, "/",
// the time and the message. A "%" inside would end the broadcast early for
// a client that reads up to the first one, so it goes as the full-width "％".
struct DoorEvent
{
    int door = 0;
    QString message; // location, "/", the time and the panel's message

    friend bool operator==(const DoorEvent &, const DoorEvent &) = default;
};
QByteArray encode_door_event(const DoorEvent &event);
// The door event in a broadcast text, when the text has that form.
std::optional<DoorEvent> parse_door_event(const QString &broadcast_text);

// At least one line, the first "@" and the last "%".
bool datastr_check(const QStringList &lines);

// The message in one whole arrival; nothing when datastr_check fails.
std::optional<RemoteMessage> decode_message(const QByteArray &bytes);
// The text of a broadcast; nothing when the bytes are not one.
std::optional<QString> decode_broadcast(const QByteArray &bytes);

} // namespace vestra
