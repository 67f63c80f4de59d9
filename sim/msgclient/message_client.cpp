/*
 * Connects to the station over TCP, turns method calls into encoded messages and sorts what comes
 * back. Arriving bytes go from read() through StationStream, which cuts them into whole messages
 * and discards overlong ones. Each message is then tried as a door event, as another typed message
 * and as a broadcast; the first that fits decides where it is stored and which signal is emitted.
 * login() has to come before command(), which sends the card number that login() stored.
 */
#include "sim/msgclient/message_client.h"

#include "common/clock.h"

namespace vestra {

// Takes the whole messages out of buffer and leaves the unfinished rest there for the next call.
// "@a%@b%@c" gives "@a%" and "@b%" and leaves "@c".
QList<QByteArray> take_station_messages(QByteArray &buffer)
{
    QList<QByteArray> messages;
    qsizetype start = 0;
    for (qsizetype i = buffer.indexOf('%'); i >= 0; i = buffer.indexOf('%', i + 1)) {
        // A "%" followed by anything else is text inside the message. The size test comes first,
        // so buffer[i + 1] is not read past the end.
        if (i + 1 == buffer.size() || buffer[i + 1] == '@') {
            messages.append(buffer.mid(start, i + 1 - start));
            start = i + 1;
        }
    }
    buffer.remove(0, start);
    return messages;
}

QList<QByteArray> StationStream::feed(const QByteArray &bytes, int *dropped)
{
    int overlong = 0;
    buffer_ += bytes;
    QList<QByteArray> messages = take_station_messages(buffer_);
    // An end has been found at last, so the first piece is the tail of the message being dropped.
    // It goes before the size count below, or a long tail would be counted a second time.
    if (dropping_ && !messages.isEmpty()) {
        messages.removeFirst(); // the rest of the message already counted
        dropping_ = false;
    }
    // Catches overlong messages whose end has come, which the check of the remaining buffer below
    // cannot see.
    overlong += int(messages.removeIf(
        [](const QByteArray &message) { return message.size() > kMaxMessageBytes; }));
    if (buffer_.size() > kMaxMessageBytes) {
        buffer_.clear();
        // Adds one only when dropping starts, so a message spread over many reads is counted once.
        overlong += !dropping_;
        dropping_ = true;
    }
    if (dropped)
        *dropped += overlong;
    return messages;
}

MessageClient::MessageClient(QString name, QObject *parent)
    : QObject(parent)
    , name_(std::move(name))
{
    connect(&socket_, &QTcpSocket::readyRead, this, &MessageClient::read);
    connect(&socket_, &QTcpSocket::connected, this, [this] {
        // Turns off Nagle's algorithm, so a small message is not held back to be joined with later
        // ones. It is set once connected, when there is a real socket to apply it to.
        socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        say(QStringLiteral("connected"));
    });
    connect(&socket_, &QTcpSocket::disconnected, this,
            [this] { say(QStringLiteral("disconnected")); });
    connect(&socket_, &QTcpSocket::errorOccurred, this, [this] {
        // A close by the station is already reported by the disconnected handler.
        if (socket_.error() != QAbstractSocket::RemoteHostClosedError)
            say(QStringLiteral("error: ") + socket_.errorString());
    });
}

void MessageClient::connect_to(const QString &host, quint16 port)
{
    socket_.connectToHost(host, port);
}

void MessageClient::send_raw(const QByteArray &bytes)
{
    socket_.write(bytes);
    // Now, not on the event loop's next pass; before the connection is up
    // the socket sends what it holds once connected.
    if (connected())
        socket_.flush();
}

void MessageClient::login(const QString &card_no, const QString &password, const QString &user)
{
    // Kept whatever the station answers, since command() puts it in its second field.
    card_no_ = card_no;
    send_raw(encode_message(message_type::login, {card_no, password, user}));
}

void MessageClient::door(int door)
{
    send_raw(encode_message(message_type::door_data, {QString::number(door)}));
}

void MessageClient::command(int door, int code)
{
    send_raw(encode_message(message_type::command,
                            {QString::number(door), card_no_, QString::number(code)}));
}

void MessageClient::query(int sub_code, int number, const QString &holder)
{
    QStringList fields{QString::number(sub_code), QString::number(number)};
    // The holder goes out only with sub code 3; for other codes the argument is ignored.
    if (sub_code == 3)
        fields.append(holder);
    send_raw(encode_message(message_type::query, fields));
}

void MessageClient::subscribe()
{
    send_raw(encode_message(message_type::subscribe, {}));
}

void MessageClient::read()
{
    int dropped = 0;
    const QList<QByteArray> messages = stream_.feed(socket_.readAll(), &dropped);
    if (dropped > 0) {
        say(QStringLiteral("dropped %1 message(s) longer than %2 bytes")
                .arg(dropped)
                .arg(kMaxMessageBytes));
    }
    for (const QByteArray &bytes : messages) {
        const std::optional<RemoteMessage> message = decode_message(bytes);
        // Events are tested first because they are typed messages too; one that matches goes to
        // events_ and not to messages_.
        const std::optional<DoorEvent> event = message ? door_event_of(*message) : std::nullopt;
        if (event) {
            events_.append(*event);
            say(QStringLiteral("event: door %1: %2").arg(event->door).arg(event->message));
            emit event_received(*event);
        } else if (message) {
            messages_.append(*message);
            say(describe(*message));
            emit message_received(*message);
        } else if (const std::optional<QString> text = decode_broadcast(bytes)) {
            broadcasts_.append(*text);
            say(QStringLiteral("broadcast: ") + *text);
            emit broadcast_received(*text);
        } else {
            say(QStringLiteral("unreadable: ") + QString::fromLatin1(bytes.toHex(' ')));
        }
    }
}

QString MessageClient::describe(const RemoteMessage &message)
{
    const QStringList &f = message.fields;
    switch (message.type) {
    case message_type::login:
        // The field count tells a refusal from a level: a lone "0" is refused, while "0" and "5"
        // mean logged in at level 0 with mask 5. value() gives an empty string for a missing
        // field, so short messages can be described too.
        return f.value(0) == u"0" && f.size() == 1
                   ? QStringLiteral("login refused")
                   : QStringLiteral("logged in: level %1, door mask %2")
                         .arg(f.value(0), f.value(1));
    case message_type::door_data:
        // A second field holding just the message's own type character is shown as "none".
        return QStringLiteral("door %1: %2")
            .arg(f.value(0), f.value(1) == QString(QChar(message_type::door_data))
                                 ? QStringLiteral("none")
                                 : f.value(1));
    case message_type::doorbell:
        return QStringLiteral("doorbell ") + f.value(0);
    case message_type::alarm:
        return QStringLiteral("alarm ") + f.value(0);
    case message_type::query:
        return QStringLiteral("query %1 #%2: %3").arg(f.value(0), f.value(1), f.value(2));
    case message_type::subscribe:
        return QStringLiteral("subscribed: doors ") + f.value(0);
    default:
        return QStringLiteral("type %1: %2").arg(message.type).arg(f.join(u" | "));
    }
}

void MessageClient::say(const QString &text)
{
    emit line(current_time().toString(QStringLiteral("HH:mm:ss.zzz ")) + name_ + u": " + text);
}

} // namespace vestra
