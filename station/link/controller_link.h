#pragma once

#include "doorparams/door_parameters.h"
#include "station/link/controller_report.h"
#include "station/link/frame_assembler.h"
#include "station/link/tcp_reset.h"

#include <QAbstractSocket>
#include <QObject>
#include <QTimer>

#include <cstdint>

class QTcpSocket;

namespace vestra {

class DoorEventSink;

// Where a door's card-reader controller is and how to log in.
struct LinkSettings
{
    QString reader_station; // "0" or empty: no card reader
    QString reader_ip;
    QString reader_port;
    QString reader_password; // sent in Big5 after each connect

    static LinkSettings from(const DoorParameters &params);
};

// One door's TCP link to its card-reader controller: login, the 1-second
// poll with supervision, the 20-second reconnect, and the reports of valid
// frames. The reconnect timer runs from the first connect until one
// succeeds, so a connect the controller never answers is an error at the
// next tick and is tried again then. Panel messages come out ready to show, "HH:MM:SS" and the
// text. The timer handlers are public so tests drive them with a fake clock.
class ControllerLink : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPollIntervalMs = 1000;
    static constexpr int kReconnectIntervalMs = 20000;

    static const QString kConnected;
    static const QString kClosed;
    static const QString kConnectError;
    static const QString kReceiveError;
    static const QString kNoAnswer;
    static const QString kNoReader;

    // Marks the load time as the last sign of life, as a panel does when it
    // loads; nothing is connected until start().
    explicit ControllerLink(LinkSettings settings, QObject *parent = nullptr);
    ~ControllerLink() override;

    // The sink stays owned by the caller and must outlive the link's use.
    void set_sink(DoorEventSink *sink) { sink_ = sink; }

    // Connects, or says "卡機停用" when the door has no card reader.
    void start();
    // Shutdown has begun: no more polls, received bytes are left unread.
    void set_closing();

    bool uses_reader() const { return station_ != 0; }
    std::uint8_t station() const { return station_; }
    bool online() const { return online_; }
    bool connected() const;
    int door_state() const { return door_state_; }
    bool polling() const { return poll_timer_.isActive(); }
    bool reconnecting() const { return reconnect_timer_.isActive(); }
    bool busy() const { return busy_; }

    // A repeated card keeps busy set (so the tick stays away) until the
    // door logic releases it, also past the end of the frame being handled.
    void hold_busy()
    {
        busy_held_ = true;
        busy_ = true;
    }
    void release_busy();

    // The send operations. Key_Beep reports a failed send; the others
    // ignore it. Relay_On and Alarm_On keep the poll away around the send.
    bool Key_Beep(std::uint8_t ID_No);
    void Error_Beep(std::uint8_t ID_No);
    void Relay_On(std::uint8_t ID_No);
    void Alarm_On(std::uint8_t ID_No, std::uint8_t data0);

    // Timer handlers.
    void poll_tick();
    void reconnect_tick();

    // Bytes as they arrive on the connection; public for tests.
    void handle_received(const QByteArray &bytes);

signals:
    // A panel message: "HH:MM:SS" and its text (or the date and time for
    // "卡機無回應").
    void message(const QString &text);
    // The link lamp: true "On-Line" (green), false "Off-Line" (red).
    void online_changed(bool online);
    // The door lamp from a status report.
    void door_contact_changed(vestra::DoorContact contact);
    // door_state: -1 no link, 0 closed, 1 not closed, 2 open.
    void door_state_changed(int state);
    // Connected or lost: the panel enables or disables its buttons.
    void connection_changed(bool connected);

private:
    enum class Phase { unused, idle, connecting, connected, down };

    void connect_to_controller();
    void on_connected();
    void on_lost(const QString &text);
    void on_error(QAbstractSocket::SocketError error);
    void on_ready_read();
    void take_frames();
    void handle_frame(const QByteArray &frame);
    void handle_report(const ControllerReport &report);
    bool send(const QByteArray &frame);
    void send_without_poll(const QByteArray &frame);
    void set_online(bool online);
    void set_door_state(int state);
    void say(const QString &text);

    LinkSettings settings_;
    std::uint8_t station_ = 0;
    QTcpSocket *socket_;
    QTimer poll_timer_;
    QTimer reconnect_timer_;
    FrameAssembler assembler_;
    ResetWatch reset_watch_;
    DoorEventSink *sink_ = nullptr;
    Phase phase_ = Phase::idle;
    bool closing_ = false;
    bool waiting_reply_ = true;
    int last_frame_time_ = 0;
    bool busy_ = false;
    bool busy_held_ = false;
    bool online_ = false;
    int door_state_ = -1;
};

// The station byte of a reader_station text: 1 to 255, or 0 when the door
// has no card reader ("0", empty, or not a number in that range).
std::uint8_t station_number(const QString &reader_station);

} // namespace vestra
