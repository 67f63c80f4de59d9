#pragma once

#include "station/link/controller_report.h"
#include "station/link/frame_assembler.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <map>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace vestra {

// What one simulated controller has seen.
struct ControllerStats
{
    // Every byte received, one entry per connection, login text included.
    QList<QByteArray> sessions;
    int logins = 0;         // connections whose login text matched
    int refused_logins = 0; // connections dropped for a wrong login text
    int polls = 0;
    int key_beeps = 0;
    int error_beeps = 0;
    int relay_ons = 0;
    QList<std::uint8_t> alarm_codes;
    int other_station_frames = 0; // valid frames naming another station
    // Reports this controller sent because it was told to, and restarts.
    int cards_sent = 0;
    int keys_sent = 0;
    int restarts = 0;
};

// Card-reader controllers on 127.0.0.1, as many as wanted in one process.
// Each listens on its own port, takes one station connection at a time,
// expects the login text first, answers every poll for its station with a
// door status report and sends card, keypad and status reports on request.
// On request it goes silent, drops the connection, splits each frame over
// two writes, or sends its frames two at a time in one write.
class CardReaderSimulator : public QObject
{
    Q_OBJECT

public:
    explicit CardReaderSimulator(QObject *parent = nullptr);
    ~CardReaderSimulator() override;

    // Starts listening; port 0 picks a free one. The port, or 0 on failure.
    quint16 add_controller(quint16 port, std::uint8_t station, const QByteArray &login);
    bool remove_controller(quint16 port);

    // Reports sent at once; false when the port is unknown or no station is
    // logged in.
    bool send_card(quint16 port, std::uint32_t card, ReaderDirection direction);
    bool send_keypad(quint16 port, std::uint16_t code);
    // New door status bits, reported at once when logged in and answered to
    // every later poll.
    bool set_door(quint16 port, std::uint8_t bits);

    bool set_silent(quint16 port, bool on);
    bool set_split(quint16 port, bool on);
    bool set_merge(quint16 port, bool on);
    bool drop(quint16 port);
    // Breaks the connection with a TCP reset instead of an orderly close.
    bool reset(quint16 port);
    // A reboot: the connection is reset, connections are refused for
    // down_ms, then the controller listens again on its port, its counts
    // kept. False when the port is unknown or already restarting.
    bool restart(quint16 port, int down_ms);

    // Time between the two halves of a split frame.
    void set_split_delay_ms(int ms) { split_delay_ms_ = ms; }
    // The trace signal is only built while enabled.
    void set_trace(bool on) { trace_on_ = on; }

    const ControllerStats *stats(quint16 port) const;
    bool logged_in(quint16 port) const;
    QList<quint16> ports() const;

signals:
    // One line per event: time stamp, port, direction, hex and meaning.
    void trace(const QString &line);
    // The last byte of a frame was handed to the connection.
    void frame_sent(quint16 port, const QByteArray &frame);
    // A Relay_On for the controller's own station arrived.
    void relay_received(quint16 port);

private:
    struct Controller;

    Controller *find(quint16 port) const;
    void on_new_connection(Controller &c);
    void on_bytes(Controller &c, QTcpSocket *client);
    void on_frame(Controller &c, const QByteArray &frame);
    bool send_report(Controller &c, const QByteArray &frame);
    void write_frame(Controller &c, const QByteArray &frame);
    void flush_tail(Controller &c);
    void note(const Controller &c, const QString &what);
    void come_back(quint16 port);

    std::map<quint16, std::unique_ptr<Controller>> controllers_;
    int split_delay_ms_ = 30;
    bool trace_on_ = true;
};

} // namespace vestra
