#pragma once

#include "station/message/message_codec.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTcpSocket>

namespace vestra {

// Cuts the station's stream into messages: each ends at a "%" followed by
// the next "@" or by the end of what has come (the station sends no line
// end after "%").
QList<QByteArray> take_station_messages(QByteArray &buffer);

// The station's stream as it comes, cut into messages. A message longer than
// kMaxMessageBytes is dropped: its bytes are not kept past that, its rest is
// passed over up to its end, and the messages after it come as usual.
class StationStream
{
public:
    // The whole messages of what has come so far; dropped, when given, is
    // increased by the overlong messages passed over.
    QList<QByteArray> feed(const QByteArray &bytes, int *dropped = nullptr);
    // Bytes kept of a message not yet whole.
    qsizetype pending() const { return buffer_.size(); }

private:
    QByteArray buffer_;
    bool dropping_ = false; // what comes next is the rest of an overlong message
};

// A remote client of the station's message service: logs in with a card,
// sends door, command, query and subscribe messages, and decodes every
// message it receives (answers, doorbell and alarm notices, broadcasts, and
// after a subscription the door panels' messages, its event feed).
class MessageClient : public QObject
{
    Q_OBJECT

public:
    explicit MessageClient(QString name = QStringLiteral("client"), QObject *parent = nullptr);

    void connect_to(const QString &host, quint16 port);
    bool connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    QString name() const { return name_; }

    void login(const QString &card_no, const QString &password, const QString &user);
    void door(int door);              // type 2
    void command(int door, int code); // type 3: 0 open, 1 arm, 2 release, 3 disarm
    void query(int sub_code, int number, const QString &holder = {}); // type 6
    void subscribe();                                                 // type 7: door events
    void send_raw(const QByteArray &bytes);

    // What came so far, in order: typed messages, the operator's broadcast
    // texts and the door events.
    const QList<RemoteMessage> &messages() const { return messages_; }
    const QStringList &broadcasts() const { return broadcasts_; }
    const QList<DoorEvent> &events() const { return events_; }

    // A received message in words.
    static QString describe(const RemoteMessage &message);

signals:
    void message_received(const vestra::RemoteMessage &message);
    void broadcast_received(const QString &text);
    void event_received(const vestra::DoorEvent &event);
    // One printable line per event, time-stamped: what came, or the link.
    void line(const QString &text);

private:
    void read();
    void say(const QString &text);

    QString name_;
    QTcpSocket socket_;
    StationStream stream_;
    QString card_no_;
    QList<RemoteMessage> messages_;
    QStringList broadcasts_;
    QList<DoorEvent> events_;
};

} // namespace vestra
