#pragma once

#include "station/message/message_buffer.h"
#include "station/message/message_codec.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <array>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace vestra {

class CardRegistry;
class StationState;

// The remote message service, free of widgets: the listener, up to 99
// client slots with their logins, the answers to door, command and card
// messages, the broadcast, and the doorbell and alarm notices. It reads and
// writes the station's per-door tables and reads the card registry; remote
// commands are left in remote_card and remote_cmd for the door panels.
//
// Unlike the service it replaces, it answers door data, commands and card
// queries only on a connection that has logged in, and only from the card's
// usage level: door data from 2, card queries from 3, commands from 4 (below
// level 5 only for doors whose reader station the card's door mask allows).
// A client of level 2 or more that subscribes (type 7) also gets the door
// panels' messages of the doors its mask allows, as type-7 messages; no
// other client gets them, since they carry holders' names and card numbers.
class MessageService : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 kDefaultPort = 1001;
    static constexpr int kMaxClients = 99;
    static constexpr int kMaxRefusedLogins = 5;
    static constexpr int kSecondMs = 1000;
    static constexpr int kAlarmDelayMs = 250;
    static constexpr int kBellPeriodS = 2;
    static constexpr int kAlarmPeriodS = 5;

    static const QString kFull;
    static const QString kQueryEnd;

    MessageService(StationState &state, const CardRegistry &cards, QObject *parent = nullptr);
    ~MessageService() override;

    // Listens on port and starts the once-a-second timer; false when the
    // port cannot be opened, and the connection message says why.
    bool start(quint16 port, const QHostAddress &address = QHostAddress::Any);
    // Closes every slot and the listener.
    void stop();
    quint16 port() const;

    // One line per logged-in client: slot (two digits), card number, user
    // name and address, two spaces apart.
    QStringList online_list() const;
    // The latest line of the connection-message box.
    QString connection_message() const { return connection_message_; }
    int client_count() const;
    QString last_alarm() const { return last_alarm_; }

    // "廣播發送": to every client slot, logged in or not; false when there is
    // no client or no text.
    bool broadcast(const QString &text);
    // A door panel's message, as the station's event box shows it, to the
    // subscribed clients that may follow the door (connected to
    // StationState::message_fed).
    void door_event(int door_index, const QString &message);

    // Timer handlers, public so tests drive them with a fake clock.
    void second_tick();
    void alarm_tick();
    bool alarm_timer_running() const { return alarm_timer_.isActive(); }

    // StillPlay: true when no sound may start now; starts a period of
    // period_s seconds otherwise.
    bool StillPlay(int period_s);

signals:
    void online_list_changed(const QStringList &lines);
    void connection_message_changed(const QString &text);
    // A sound file to play without waiting.
    void sound(const QString &file_name);

private:
    struct Slot;

    void accept_connections();
    void read_slot(int slot);
    void close_slot(int slot);
    void handle(Slot &slot, const RemoteMessage &message);
    void login(Slot &slot, const QStringList &fields);
    void door_data(Slot &slot, const QStringList &fields);
    void command(Slot &slot, const QStringList &fields);
    void query(Slot &slot, const QStringList &fields);
    // Type 7: from now on the door events of the doors the slot may follow,
    // whose digits ("1" for each, door 0 first) are the answer.
    void subscribe(Slot &slot);
    // The slot has logged in with at least this level; otherwise the
    // connection box says so, once per slot.
    bool allowed(Slot &slot, int level);
    void refuse(Slot &slot);
    bool door_allowed(const Slot &slot, int door) const;
    void send(Slot &slot, int type, const QStringList &fields);
    // MessageSend: to every logged-in client.
    void MessageSend(int type, const QString &text);
    // Sends what the slots' sockets hold now instead of on the next pass of
    // the event loop.
    void flush_all();
    void say(const QString &text);
    // The digits of one table for doors 0 to last_door.
    QString door_digits(const QList<int> &table) const;
    int door_limit() const;

    StationState &state_;
    const CardRegistry &cards_;
    QTcpServer *server_;
    std::array<std::unique_ptr<Slot>, kMaxClients + 1> slots_; // slot 0 is the listener's
    QTimer second_timer_;
    QTimer alarm_timer_;
    QString connection_message_;
    QString last_alarm_;
    bool play_state_ = false;
    int play_wait_ = 0;
};

} // namespace vestra
