/*
 * Plays card reader controllers as TCP servers on the local host, one per port. Bytes from a
 * station pass through on_bytes(), which checks the login, and a FrameAssembler, which cuts them
 * into commands for on_frame(). Reports go the other way through write_frame(), where the split
 * and merge settings change how they reach the socket. The public calls name a controller by its
 * port and look it up afresh, as do the timers, since it may have been removed while they waited.
 */
#include "sim/cardreader/card_reader_simulator.h"

#include "common/clock.h"
#include "sim/cardreader/controller_frames.h"
#include "station/link/frame.h"
#include "station/link/tcp_reset.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace vestra {

// One simulated controller. It is held by pointer so that its address stays fixed, because the
// signal handlers keep a reference to it. Settings and counters last across connections and
// restarts.
struct CardReaderSimulator::Controller
{
    quint16 port = 0;
    std::uint8_t station = 0;
    QByteArray login;
    QTcpServer *server = nullptr;
    QPointer<QTcpSocket> client;
    qsizetype login_seen = 0; // login bytes matched on this connection
    FrameAssembler frames;
    std::uint8_t door_bits = 0;
    // Polls are counted but not answered; other reports still go out.
    bool silent = false;
    bool split = false;
    bool merge = false;
    bool restarting = false;
    QByteArray merged;     // frames held back until a second one comes
    QByteArray tail;       // second half of a split frame and what follows it
    QByteArray tail_frame; // the frame the tail completes
    ControllerStats stats;

    // With an empty login this holds as soon as a station is connected, since 0 bytes matched
    // equal 0 bytes expected.
    bool logged_in() const { return client && login_seen == login.size(); }
};

CardReaderSimulator::CardReaderSimulator(QObject *parent)
    : QObject(parent)
{}

CardReaderSimulator::~CardReaderSimulator()
{
    // The handlers use the Controller records, which go with controllers_, while the sockets and
    // servers live on until the base class deletes its children. The connections are therefore cut
    // first.
    for (auto &[port, c] : controllers_) {
        if (c->client)
            c->client->disconnect(this);
        c->server->disconnect(this);
    }
}

CardReaderSimulator::Controller *CardReaderSimulator::find(quint16 port) const
{
    const auto it = controllers_.find(port);
    return it == controllers_.end() ? nullptr : it->second.get();
}

// Returns the port in use, or 0 if the port is already simulated or cannot be listened on. Port 0
// lets the system choose a free one, so the record is filed under serverPort() and not under the
// argument.
quint16 CardReaderSimulator::add_controller(quint16 port, std::uint8_t station,
                                            const QByteArray &login)
{
    if (find(port))
        return 0;
    auto c = std::make_unique<Controller>();
    c->server = new QTcpServer(this);
    if (!c->server->listen(QHostAddress::LocalHost, port)) {
        delete c->server;
        return 0;
    }
    c->port = c->server->serverPort();
    c->station = station;
    c->login = login;
    Controller *raw = c.get();
    connect(c->server, &QTcpServer::newConnection, this, [this, raw] { on_new_connection(*raw); });
    controllers_[raw->port] = std::move(c);
    note(*raw, QStringLiteral("listening, station ") + QString::number(station));
    return raw->port;
}

bool CardReaderSimulator::remove_controller(quint16 port)
{
    Controller *c = find(port);
    if (!c)
        return false;
    if (c->client) {
        // Cut before abort(), which emits disconnected at once and would run the handler on a
        // record about to be erased.
        c->client->disconnect(this);
        c->client->abort();
        c->client->deleteLater();
    }
    c->server->disconnect(this);
    c->server->close();
    c->server->deleteLater();
    note(*c, QStringLiteral("removed"));
    // Comes last because it frees the record that c points to.
    controllers_.erase(port);
    return true;
}

void CardReaderSimulator::on_new_connection(Controller &c)
{
    while (QTcpSocket *incoming = c.server->nextPendingConnection()) {
        if (c.client) {
            // One station per controller: the newer connection wins.
            c.client->disconnect(this);
            c.client->abort();
            c.client->deleteLater();
        }
        c.client = incoming;
        // A controller sends each report as it happens, not held back for
        // the station's acknowledgement of the one before.
        c.client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // A new connection starts from nothing: half a frame or half a login left from the old one
        // must not be joined to the new bytes. The silent, split and merge settings stay.
        c.login_seen = 0;
        c.frames.clear();
        c.merged.clear();
        c.tail.clear();
        // One entry per connection; on_bytes() appends to the last.
        c.stats.sessions.append(QByteArray());
        note(c, QStringLiteral("station connected"));
        connect(incoming, &QTcpSocket::readyRead, this,
                [this, &c, incoming] { on_bytes(c, incoming); });
        connect(incoming, &QTcpSocket::disconnected, this, [this, &c, incoming] {
            // Only the current socket may clear the pointer; otherwise the end of an older one
            // could drop its successor.
            if (c.client == incoming) {
                note(c, QStringLiteral("station disconnected"));
                c.client = nullptr;
            }
            incoming->deleteLater();
        });
        if (c.login.isEmpty())
            ++c.stats.logins;
    }
}

void CardReaderSimulator::on_bytes(Controller &c, QTcpSocket *client)
{
    if (c.client != client)
        return;
    QByteArray bytes = client->readAll();
    // Stored before the login check, so the record also holds the login bytes and any that are
    // refused.
    c.stats.sessions.last().append(bytes);
    if (c.login_seen < c.login.size()) {
        // The login may arrive in pieces, and commands may follow it in the same read. With a
        // login of 4 bytes and reads of 3 and 6, the first takes 3, the second takes min(6, 1) =
        // 1, and the other 5 go on to the assembler.
        const qsizetype take = std::min(bytes.size(), c.login.size() - c.login_seen);
        if (bytes.left(take) != c.login.mid(c.login_seen, take)) {
            ++c.stats.refused_logins;
            note(c, QStringLiteral("<- ") + hex_bytes(bytes) + QStringLiteral("  wrong login"));
            client->abort();
            return;
        }
        c.login_seen += take;
        bytes.remove(0, take);
        if (c.login_seen == c.login.size()) {
            ++c.stats.logins;
            note(c, QStringLiteral("<- ") + hex_bytes(c.login) + QStringLiteral("  login"));
        }
    }
    c.frames.feed(bytes);
    // One read can complete several frames or none; an unfinished one waits in the assembler.
    while (const auto frame = c.frames.next_frame())
        on_frame(c, *frame);
}

void CardReaderSimulator::on_frame(Controller &c, const QByteArray &frame)
{
    note(c,
         QStringLiteral("<- ") + hex_bytes(frame) + QStringLiteral("  ") + describe_command(frame));
    // The third byte is the station number and the fourth the command. Frames for another station
    // are counted and otherwise ignored.
    if (static_cast<std::uint8_t>(frame[2]) != c.station) {
        ++c.stats.other_station_frames;
        return;
    }
    switch (static_cast<std::uint8_t>(frame[3])) {
    case command::poll:
        ++c.stats.polls;
        if (!c.silent)
            write_frame(c, status_report_frame(c.station, c.door_bits));
        break;
    case command::key_beep:
        ++c.stats.key_beeps;
        break;
    case command::error_beep:
        ++c.stats.error_beeps;
        break;
    case command::relay_on:
        ++c.stats.relay_ons;
        emit relay_received(c.port);
        break;
    case command::alarm_output:
        // The alarm code is the fifth byte; a frame shorter than seven bytes leaves no trace in
        // the counters.
        if (frame.size() >= 7)
            c.stats.alarm_codes.append(static_cast<std::uint8_t>(frame[4]));
        break;
    default:
        break;
    }
}

// True means the frame was accepted, not that it is on the wire: write_frame() may still hold it
// back.
bool CardReaderSimulator::send_report(Controller &c, const QByteArray &frame)
{
    if (!c.logged_in())
        return false;
    write_frame(c, frame);
    return true;
}

void CardReaderSimulator::write_frame(Controller &c, const QByteArray &frame)
{
    note(c,
         QStringLiteral("-> ") + hex_bytes(frame) + QStringLiteral("  ") + describe_report(frame));
    // Merge is tested first and so takes precedence over split. The first frame is held, the
    // second goes out with it in a single write, and a third starts a new pair.
    if (c.merge) {
        if (c.merged.isEmpty()) {
            c.merged = frame;
            return;
        }
        c.client->write(c.merged + frame);
        c.client->flush();
        emit frame_sent(c.port, c.merged);
        emit frame_sent(c.port, frame);
        c.merged.clear();
        return;
    }
    if (!c.tail.isEmpty()) {
        c.tail.append(frame); // keeps order behind the pending half
        return;
    }
    if (c.split) {
        // A frame of 7 bytes goes out as 3 bytes now and 4 after the delay, so the station has to
        // put it together from two reads.
        const qsizetype half = frame.size() / 2;
        c.client->write(frame.left(half));
        c.client->flush();
        c.tail = frame.mid(half);
        c.tail_frame = frame;
        // Captures the port and not the record, which may be gone when the timer fires.
        QTimer::singleShot(split_delay_ms_, this, [this, port = c.port] {
            if (Controller *later = find(port))
                flush_tail(*later);
        });
        return;
    }
    c.client->write(frame);
    c.client->flush();
    emit frame_sent(c.port, frame);
}

void CardReaderSimulator::flush_tail(Controller &c)
{
    if (c.tail.isEmpty() || !c.client)
        return;
    c.client->write(c.tail);
    c.client->flush();
    c.tail.clear();
    emit frame_sent(c.port, c.tail_frame);
}

bool CardReaderSimulator::send_card(quint16 port, std::uint32_t card, ReaderDirection direction)
{
    Controller *c = find(port);
    if (!c || !send_report(*c, card_report_frame(c->station, card, direction)))
        return false;
    ++c->stats.cards_sent;
    return true;
}

bool CardReaderSimulator::send_keypad(quint16 port, std::uint16_t code)
{
    Controller *c = find(port);
    if (!c || !send_report(*c, keypad_report_frame(c->station, code)))
        return false;
    ++c->stats.keys_sent;
    return true;
}

// The bits are kept even with no station logged in, and the next poll reports them; a station that
// is logged in is told at once. False means only that the port is unknown.
bool CardReaderSimulator::set_door(quint16 port, std::uint8_t bits)
{
    Controller *c = find(port);
    if (!c)
        return false;
    c->door_bits = bits;
    if (c->logged_in())
        write_frame(*c, status_report_frame(c->station, bits));
    return true;
}

bool CardReaderSimulator::set_silent(quint16 port, bool on)
{
    Controller *c = find(port);
    if (c)
        c->silent = on;
    return c;
}

bool CardReaderSimulator::set_split(quint16 port, bool on)
{
    Controller *c = find(port);
    if (c)
        c->split = on;
    return c;
}

bool CardReaderSimulator::set_merge(quint16 port, bool on)
{
    Controller *c = find(port);
    if (!c)
        return false;
    c->merge = on;
    // Turning merge off releases a frame still waiting for its partner, which would otherwise stay
    // held.
    if (!on && !c->merged.isEmpty() && c->client) {
        c->client->write(c->merged);
        c->client->flush();
        c->merged.clear();
    }
    return true;
}

bool CardReaderSimulator::drop(quint16 port)
{
    Controller *c = find(port);
    if (!c || !c->client)
        return false;
    note(*c, QStringLiteral("dropping the connection"));
    // An orderly close that lets pending data go out first. The client pointer is cleared later,
    // by the disconnected handler.
    c->client->disconnectFromHost();
    return true;
}

bool CardReaderSimulator::reset(quint16 port)
{
    Controller *c = find(port);
    if (!c || !c->client)
        return false;
    note(*c, QStringLiteral("resetting the connection"));
    // Has to come before abort(), after which the socket no longer has a descriptor to set the
    // option on.
    reset_on_close(c->client->socketDescriptor());
    c->client->abort();
    return true;
}

bool CardReaderSimulator::restart(quint16 port, int down_ms)
{
    Controller *c = find(port);
    if (!c || c->restarting)
        return false;
    note(*c, QStringLiteral("restarting, back in %1 ms").arg(down_ms));
    if (c->client) {
        // With its signals cut, the disconnected handler will not run, so the socket is scheduled
        // for deletion and the pointer cleared here.
        c->client->disconnect(this);
        reset_on_close(c->client->socketDescriptor());
        c->client->abort();
        c->client->deleteLater();
        c->client = nullptr;
    }
    // The server object and its newConnection handler are kept, so come_back() only has to listen
    // again.
    c->server->close();
    c->restarting = true;
    ++c->stats.restarts;
    QTimer::singleShot(down_ms, this, [this, port] { come_back(port); });
    return true;
}

void CardReaderSimulator::come_back(quint16 port)
{
    Controller *c = find(port);
    // During the wait the controller may have been removed, or another added on the same port; the
    // second has restarting unset and is left alone.
    if (!c || !c->restarting)
        return;
    // Cleared even if listening fails below, so that restart() can be called again for another
    // try.
    c->restarting = false;
    // The port was ours a moment ago; should another program have taken it,
    // the controller stays away and says so.
    if (c->server->listen(QHostAddress::LocalHost, port))
        note(*c, QStringLiteral("listening again"));
    else
        note(*c, QStringLiteral("cannot listen again: ") + c->server->errorString());
}

// Points into the live record: the counters go on changing, and the pointer is good until the
// controller is removed.
const ControllerStats *CardReaderSimulator::stats(quint16 port) const
{
    const Controller *c = find(port);
    return c ? &c->stats : nullptr;
}

bool CardReaderSimulator::logged_in(quint16 port) const
{
    const Controller *c = find(port);
    return c && c->logged_in();
}

QList<quint16> CardReaderSimulator::ports() const
{
    QList<quint16> list;
    for (const auto &[port, c] : controllers_)
        list.append(port);
    return list;
}

// A trace line is the time, the port and the text, such as "12:00:00.250 4001 station connected".
void CardReaderSimulator::note(const Controller &c, const QString &what)
{
    if (!trace_on_)
        return;
    emit trace(current_time().toString(QStringLiteral("HH:mm:ss.zzz")) + u' '
               + QString::number(c.port) + u' ' + what);
}

} // namespace vestra
