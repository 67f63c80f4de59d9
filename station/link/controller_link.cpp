/*
 * Keeps one TCP connection to a door controller and polls the controller over it. Received bytes
 * are assembled into frames, each frame is decoded into a report, and the report goes out as
 * signals and as a call to the sink. phase_ says where the connection stands: on_lost acts only
 * while connecting or connected, so one loss is reported once although the socket may signal it
 * twice. The reconnect timer covers both a pending connect and the wait after a loss; the poll
 * timer runs while connected. set_closing stops both for good.
 */
#include "station/link/controller_link.h"

#include "common/big5_text.h"
#include "common/clock.h"
#include "common/date_time_text.h"
#include "station/link/door_event_sink.h"
#include "station/link/frame.h"
#include "station/link/link_alive.h"

#include <QTcpSocket>

#include <type_traits>

namespace vestra {

const QString ControllerLink::kConnected = QStringLiteral(" 卡機伺服器已連線");
const QString ControllerLink::kClosed = QStringLiteral(" 卡機伺服器連線中斷");
const QString ControllerLink::kConnectError = QStringLiteral(" 卡機伺服器連線錯誤");
const QString ControllerLink::kReceiveError = QStringLiteral(" 卡機命令接收錯誤");
const QString ControllerLink::kNoAnswer = QStringLiteral(" 卡機無回應");
const QString ControllerLink::kNoReader = QStringLiteral("卡機停用");

namespace {

QString clock_text(const QDateTime &now)
{
    return now.time().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

LinkSettings LinkSettings::from(const DoorParameters &params)
{
    return LinkSettings{params.reader_station(), params.reader_ip(), params.reader_port(),
                        params.reader_password()};
}

// Accepts a decimal number up to 255 with blanks around it: " 12 " gives 12, while "256", "-1" and
// an empty text give 0, which callers cannot tell from a plain "0".
std::uint8_t station_number(const QString &reader_station)
{
    bool ok = false;
    const uint value = reader_station.trimmed().toUInt(&ok);
    return ok && value <= 0xFF ? static_cast<std::uint8_t>(value) : 0;
}

// station_ reads settings_ because the parameter has been moved from by then, so settings_ must be
// declared before station_.
ControllerLink::ControllerLink(LinkSettings settings, QObject *parent)
    : QObject(parent)
    , settings_(std::move(settings))
    , station_(station_number(settings_.reader_station))
    , socket_(new QTcpSocket(this))
    , last_frame_time_(second_of_day(current_time().time()))
{
    poll_timer_.setInterval(kPollIntervalMs);
    reconnect_timer_.setInterval(kReconnectIntervalMs);
    connect(&poll_timer_, &QTimer::timeout, this, &ControllerLink::poll_tick);
    connect(&reconnect_timer_, &QTimer::timeout, this, &ControllerLink::reconnect_tick);
    connect(socket_, &QTcpSocket::connected, this, &ControllerLink::on_connected);
    connect(socket_, &QTcpSocket::disconnected, this,
            [this] { on_lost(reset_watch_.peer_reset() ? kConnectError : kClosed); });
    connect(socket_, &QTcpSocket::errorOccurred, this, &ControllerLink::on_error);
    connect(socket_, &QTcpSocket::readyRead, this, &ControllerLink::on_ready_read);
}

ControllerLink::~ControllerLink()
{
    // The socket dies after this object; it must not call back into it.
    socket_->disconnect(this);
    socket_->abort();
}

void ControllerLink::start()
{
    if (!uses_reader()) {
        phase_ = Phase::unused;
        emit message(clock_text(current_time()) + kNoReader);
        return;
    }
    connect_to_controller();
}

// The connection itself stays open until destruction; from here on received bytes are ignored and
// neither timer is started again.
void ControllerLink::set_closing()
{
    closing_ = true;
    poll_timer_.stop();
    reconnect_timer_.stop();
}

bool ControllerLink::connected() const
{
    return socket_->state() == QAbstractSocket::ConnectedState;
}

// While busy_held_ is set, handle_frame leaves busy_ on and poll_tick sends nothing; this ends
// both.
void ControllerLink::release_busy()
{
    busy_held_ = false;
    busy_ = false;
}

void ControllerLink::connect_to_controller()
{
    phase_ = Phase::connecting;
    // A partial frame of the previous connection must not be joined to the first bytes of this
    // one.
    assembler_.clear();
    bool ok = false;
    const quint16 port = settings_.reader_port.trimmed().toUShort(&ok);
    // Ports such as "", "0" or "70000" end here. on_lost accepts the call because phase_ is
    // already connecting, and unless closing it starts the reconnect timer for another try.
    if (!ok || port == 0) {
        on_lost(kConnectError);
        return;
    }
    socket_->connectToHost(settings_.reader_ip.trimmed(), port);
    // Doubles as the connect timeout: a tick that still finds phase_ connecting counts as an
    // error.
    if (!closing_ && !reconnect_timer_.isActive())
        reconnect_timer_.start();
}

void ControllerLink::on_connected()
{
    if (!connected())
        return;
    phase_ = Phase::connected;
    // Frames are small and each one matters at once: a relay must not wait
    // for the controller to acknowledge the poll before it.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    reset_watch_.watch(socket_->socketDescriptor());
    // The login is the password alone in code page 950, with no frame around it; an empty password
    // sends nothing.
    const QByteArray login = encode_cp950(settings_.reader_password);
    if (!login.isEmpty())
        socket_->write(login);
    reconnect_timer_.stop();
    if (!closing_)
        poll_timer_.start();
    emit connection_changed(true);
    say(kConnected);
}

void ControllerLink::on_lost(const QString &text)
{
    if (phase_ != Phase::connecting && phase_ != Phase::connected)
        return;
    // Qt reports a peer's close as an error while the socket still counts as
    // connected; the disconnected signal follows and is handled then.
    if (connected())
        return;
    // Set before the abort, so that a disconnected signal raised by it finds phase_ down and
    // returns at the top.
    phase_ = Phase::down;
    poll_timer_.stop();
    set_online(false);
    set_door_state(-1);
    reset_watch_.release();
    socket_->abort();
    if (!closing_)
        reconnect_timer_.start();
    emit connection_changed(false);
    say(text);
}

// A refused connect gives kConnectError, a close by the peer without a reset kClosed. While the
// socket still counts as connected, on_lost ignores this call and the disconnected handler picks
// the text by the same reset check.
void ControllerLink::on_error(QAbstractSocket::SocketError error)
{
    const bool orderly =
        error == QAbstractSocket::RemoteHostClosedError && !reset_watch_.peer_reset();
    on_lost(orderly ? kClosed : kConnectError);
}

void ControllerLink::reconnect_tick()
{
    if (closing_) {
        reconnect_timer_.stop();
        return;
    }
    // A connect still unanswered after a whole period is an error.
    if (phase_ == Phase::connecting) {
        socket_->abort();
        on_lost(kConnectError);
    }
    phase_ = Phase::idle; // the abort below is ours, not a lost link
    reset_watch_.release();
    socket_->abort();
    connect_to_controller();
}

void ControllerLink::on_ready_read()
{
    // While closing the bytes stay unread, as the panel is about to go.
    if (closing_)
        return;
    handle_received(socket_->readAll());
}

void ControllerLink::handle_received(const QByteArray &bytes)
{
    if (closing_)
        return;
    assembler_.feed(bytes);
    take_frames();
}

void ControllerLink::take_frames()
{
    while (const auto frame = assembler_.next_frame())
        handle_frame(*frame);
}

void ControllerLink::handle_frame(const QByteArray &frame)
{
    // Holds off poll_tick while the report is handled, in case a handler runs an event loop and
    // the poll timer fires inside it.
    busy_ = true;
    waiting_reply_ = false;
    last_frame_time_ = second_of_day(current_time().time());
    handle_report(decode_report(frame));
    if (!busy_held_)
        busy_ = false;
}

void ControllerLink::handle_report(const ControllerReport &report)
{
    std::visit(
        [this](const auto &r) {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, StatusReport>) {
                const DoorContact contact = r.contact();
                // The signals go before the sink, so the panel's lamp and the station's table are
                // up to date when the door logic decides.
                set_door_state(door_state_value(contact));
                emit door_contact_changed(contact);
                if (sink_)
                    sink_->door_status(contact);
            } else if constexpr (std::is_same_v<R, KeypadReport>) {
                if (sink_)
                    sink_->keypad_code(r.code);
            } else if constexpr (std::is_same_v<R, CardReport>) {
                if (sink_)
                    sink_->card_read(r);
            } else if constexpr (std::is_same_v<R, MalformedReport>) {
                say(kReceiveError);
            }
        },
        report);
}

void ControllerLink::poll_tick()
{
    if (closing_) {
        poll_timer_.stop();
        return;
    }
    // Frames held behind a stray start byte whose tail never came.
    take_frames();
    // claim_tick is asked only when nothing is busy. When it returns true the sink has taken this
    // tick, and neither the check below nor the poll runs.
    if (busy_ || (sink_ && sink_->claim_tick()))
        return;
    const QDateTime now = current_time();
    if (link_alive(waiting_reply_, last_frame_time_, second_of_day(now.time()))) {
        set_online(true);
    } else if (online_) {
        set_online(false);
        emit message(date_time_text(now) + kNoAnswer);
        set_door_state(-1);
    }
    send(poll_frame(station_));
    if (sink_)
        sink_->after_poll();
}

bool ControllerLink::send(const QByteArray &frame)
{
    // Nothing is queued for later: without a connection the frame is dropped and the caller gets
    // false.
    if (!connected() || socket_->write(frame) != frame.size())
        return false;
    // Out now, not when the event loop next runs: a relay must not wait for
    // the card file and the logs that are written after it.
    socket_->flush();
    return true;
}

void ControllerLink::send_without_poll(const QByteArray &frame)
{
    // No poll between this command and the next full second.
    const bool was_polling = poll_timer_.isActive();
    poll_timer_.stop();
    send(frame);
    if (was_polling)
        poll_timer_.start();
}

// A beep leaves the poll timer alone, unlike the relay and alarm commands, which restart its
// interval.
bool ControllerLink::Key_Beep(std::uint8_t ID_No)
{
    return send(key_beep_frame(ID_No));
}

void ControllerLink::Error_Beep(std::uint8_t ID_No)
{
    send(error_beep_frame(ID_No));
}

void ControllerLink::Relay_On(std::uint8_t ID_No)
{
    send_without_poll(relay_on_frame(ID_No));
}

void ControllerLink::Alarm_On(std::uint8_t ID_No, std::uint8_t data0)
{
    send_without_poll(alarm_on_frame(ID_No, data0));
}

void ControllerLink::set_online(bool online)
{
    if (online_ == online)
        return;
    online_ = online;
    emit online_changed(online);
}

// Repeated values are swallowed, so the panel writes the station's table on a change and not on
// every status report.
void ControllerLink::set_door_state(int state)
{
    if (door_state_ == state)
        return;
    door_state_ = state;
    emit door_state_changed(state);
}

void ControllerLink::say(const QString &text)
{
    emit message(clock_text(current_time()) + text);
}

} // namespace vestra
