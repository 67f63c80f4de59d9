#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace vestra {

// Messages between the station and its remote clients, as pure functions
// over bytes. A message is Big5 text: "@", the type character (byte value 1
// to 7), the type's fields, "%", one per line, CR LF between lines and none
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
// Ours, beyond the six every client knows: a client asks for the door
// panels' messages, and gets the doors it may follow, then each event.
constexpr int subscribe = 7;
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

// A door panel's message for a client that asked for door events
// (subscribe): the door number and the line the station's event box shows,
// the location, "/", the time and the message. It goes as a typed message
// of its own, so a client never takes it for the operator's broadcast.
struct DoorEvent
{
    int door = 0;
    QString message; // location, "/", the time and the panel's message

    friend bool operator==(const DoorEvent &, const DoorEvent &) = default;
};
// Type 7 with two fields, the door number and the line. A line end inside
// would split the field, and a "%" might end the message early for a
// client that cuts at the first one, so they go as a space and as "％".
QByteArray encode_door_event(const DoorEvent &event);
// The door event a type-7 message with two fields carries.
std::optional<DoorEvent> door_event_of(const RemoteMessage &message);

// At least one line, the first "@" and the last "%".
bool datastr_check(const QStringList &lines);

// The message in one whole arrival; nothing when datastr_check fails.
std::optional<RemoteMessage> decode_message(const QByteArray &bytes);
// The text of a broadcast; nothing when the bytes are not one.
std::optional<QString> decode_broadcast(const QByteArray &bytes);

} // namespace vestra
