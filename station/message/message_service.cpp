/*
 * Serves remote clients over TCP. Each connection takes an entry of slots_; its bytes pass through
 * MessageBuffer and decode_message() to handle(), which checks the login level before data is
 * given out or a command is stored. Commands are not carried out here but left in
 * state_.remote_card and state_.remote_cmd. In the other direction door_event() feeds subscribers,
 * and second_tick() turns bell and alarm flags into sounds and messages. A flush can end in
 * close_slot() through the socket's signals, so a slot must be looked up again before it is used
 * after one.
 */
#include "station/message/message_service.h"

#include "common/clock.h"
#include "station/cards/card_registry.h"
#include "station/link/controller_link.h"
#include "station/station_state.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

namespace vestra {

const QString MessageService::kFull = QStringLiteral("連線數已到達上限");
const QString MessageService::kQueryEnd = QStringLiteral("查詢結束");

namespace {

const QString kNotAllowed = QStringLiteral(" 未登入或權限不足，訊息不予處理");
const QString kCannotListen = QStringLiteral("訊息伺服器無法開啟埠 ");
constexpr int kSecondsPerDay = 86400;

QString clock_text()
{
    return current_time().toString(QStringLiteral("HH:mm:ss"));
}

// A whole number, or nothing for a missing or non-numeric field.
std::optional<int> field_number(const QStringList &fields, qsizetype index)
{
    if (index >= fields.size())
        return std::nullopt;
    bool ok = false;
    const int value = fields[index].trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString card_answer(const Card &card)
{
    return QStringList{card.card_no, card.holder, card.rights, card.in_out}.join(u'-');
}

} // namespace

// One connected client, logged in or not. The array owns it from accept_connections() to
// close_slot(); its number is its index there.
struct MessageService::Slot
{
    int number = 0;
    QTcpSocket *socket = nullptr;
    MessageBuffer buffer;
    QString address;
    bool logged_in = false;
    QString sent_card_no; // as the client typed it, for the list
    QString card_no;      // as the registry holds it, for remote_card
    QString user;
    int level = 0;
    // One character per station: station n is at index n - 1, and "1" allows it.
    QString door_mask;
    // Counts over the whole connection and is not reset by a login that succeeds.
    int refused_logins = 0;
    bool told_not_allowed = false;
    bool subscribed = false;

    QString list_line() const
    {
        // The three texts go in through one arg() call, so a "%1" typed by the client as a user
        // name is not taken for a placeholder. Number 3 is shown as 03.
        return QStringLiteral("%1  %2  %3  %4")
            .arg(number, 2, 10, QLatin1Char('0'))
            .arg(sent_card_no, user, address);
    }
};

MessageService::MessageService(StationState &state, const CardRegistry &cards, QObject *parent)
    : QObject(parent)
    , state_(state)
    , cards_(cards)
    , server_(new QTcpServer(this))
{
    second_timer_.setInterval(kSecondMs);
    // The alarm timer is only set up here; second_tick() starts it when a new alarm appears.
    alarm_timer_.setInterval(kAlarmDelayMs);
    connect(&second_timer_, &QTimer::timeout, this, &MessageService::second_tick);
    connect(&alarm_timer_, &QTimer::timeout, this, &MessageService::alarm_tick);
    connect(server_, &QTcpServer::newConnection, this, &MessageService::accept_connections);
    connect(&state_, &StationState::message_fed, this, &MessageService::door_event);
}

MessageService::~MessageService()
{
    stop();
}

bool MessageService::start(quint16 port, const QHostAddress &address)
{
    // The tick starts before listening, so bells and alarms still sound at the station when the
    // port cannot be opened.
    second_timer_.start();
    if (server_->listen(address, port))
        return true;
    say(kCannotListen + QString::number(port) + QStringLiteral("：") + server_->errorString());
    return false;
}

void MessageService::stop()
{
    // Index 0 is never filled. Closing an empty slot does nothing, so the destructor may call
    // stop() again after an earlier call.
    for (int slot = 1; slot <= kMaxClients; ++slot)
        close_slot(slot);
    server_->close();
    second_timer_.stop();
    alarm_timer_.stop();
}

quint16 MessageService::port() const
{
    return server_->serverPort();
}

QStringList MessageService::online_list() const
{
    QStringList lines;
    for (const auto &slot : slots_) {
        if (slot && slot->logged_in)
            lines.append(slot->list_line());
    }
    return lines;
}

int MessageService::client_count() const
{
    return static_cast<int>(std::count_if(slots_.begin(), slots_.end(),
                                          [](const auto &slot) { return slot != nullptr; }));
}

void MessageService::say(const QString &text)
{
    connection_message_ = text;
    emit connection_message_changed(text);
}

void MessageService::accept_connections()
{
    while (QTcpSocket *socket = server_->nextPendingConnection()) {
        const auto free = std::find(slots_.begin() + 1, slots_.end(), nullptr);
        // When the slots are full the newcomer is cut off without an answer, and the clients
        // already connected are not touched.
        if (free == slots_.end()) {
            say(kFull);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto slot = std::make_unique<Slot>();
        slot->number = static_cast<int>(free - slots_.begin());
        slot->socket = socket;
        // Answers are small and each is awaited: no waiting to fill a packet.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // A client reached over a dual-stack socket has an IPv4-mapped IPv6 address; the
        // conversion gives the plain IPv4 form for the lists.
        bool v4 = false;
        const quint32 ipv4 = socket->peerAddress().toIPv4Address(&v4);
        slot->address = v4 ? QHostAddress(ipv4).toString() : socket->peerAddress().toString();
        // The handlers hold the number and not a pointer, so a late signal finds an empty entry
        // instead of a deleted slot. The slot must be in the array before read_slot() is called,
        // as that looks it up by number.
        const int number = slot->number;
        connect(socket, &QTcpSocket::readyRead, this, [this, number] { read_slot(number); });
        connect(socket, &QTcpSocket::disconnected, this, [this, number] { close_slot(number); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, number] { close_slot(number); });
        say(clock_text() + u' ' + slot->address + QStringLiteral(" 登入"));
        *free = std::move(slot);
        // Bytes that came with the connection are not announced again.
        if (socket->bytesAvailable() > 0)
            read_slot(number);
    }
}

void MessageService::close_slot(int number)
{
    // The entry is emptied before anything else, so a nested call for the same number returns at
    // once and online_list() below no longer shows this client.
    std::unique_ptr<Slot> slot = std::move(slots_[static_cast<std::size_t>(number)]);
    if (!slot)
        return;
    // Flushing and aborting can emit disconnected or errorOccurred; with the connections cut
    // first, neither comes back here, nor reaches a later client that gets the same number.
    slot->socket->disconnect(this);
    // An answer written just before (the fifth refused login) still goes out.
    slot->socket->flush();
    slot->socket->abort();
    slot->socket->deleteLater();
    if (slot->logged_in) {
        say(clock_text() + u' ' + slot->list_line() + QStringLiteral("中斷"));
        emit online_list_changed(online_list());
    }
}

void MessageService::read_slot(int number)
{
    Slot *slot = slots_[static_cast<std::size_t>(number)].get();
    if (!slot)
        return;
    QList<QByteArray> messages;
    // A broken buffer can still yield whole messages from before the fault. They are handled first
    // and the connection is closed at the end.
    const bool whole = slot->buffer.feed(slot->socket->readAll(), messages);
    for (const QByteArray &bytes : std::as_const(messages)) {
        const std::optional<RemoteMessage> message = decode_message(bytes);
        if (!message) {
            close_slot(number);
            return;
        }
        handle(*slot, *message);
        // A handler may have closed the slot (too many refused logins).
        if (slots_[static_cast<std::size_t>(number)].get() != slot)
            return;
    }
    // Answers leave now rather than on the event loop's next pass. A failed
    // flush may close the slot.
    slot->socket->flush();
    if (!whole)
        close_slot(number);
}

void MessageService::handle(Slot &slot, const RemoteMessage &message)
{
    // Door data and subscriptions need level 2, queries 3 and commands 4. Doorbell and alarm
    // messages go only from station to client, so they end in the default case like unknown types,
    // without an answer.
    switch (message.type) {
    case message_type::login:
        login(slot, message.fields);
        break;
    case message_type::door_data:
        if (allowed(slot, 2))
            door_data(slot, message.fields);
        break;
    case message_type::command:
        if (allowed(slot, 4))
            command(slot, message.fields);
        break;
    case message_type::query:
        if (allowed(slot, 3))
            query(slot, message.fields);
        break;
    case message_type::subscribe:
        if (allowed(slot, 2))
            subscribe(slot);
        break;
    default:
        break;
    }
}

void MessageService::login(Slot &slot, const QStringList &fields)
{
    // CardNo_Check, plus: no second login on one connection and no login
    // with an empty password.
    const QString card_no = fields.value(0);
    const QString password = fields.value(1);
    const std::optional<int> registry_slot =
        card_no.isEmpty() ? std::nullopt : cards_.find_by_number(card_no);
    const bool taken = std::any_of(slots_.begin(), slots_.end(), [&](const auto &other) {
        return other && other->logged_in && other->sent_card_no == card_no;
    });
    // An unknown card leaves an empty Card, which keeps the tests below valid. Whatever the cause
    // of refusal, the client gets the same "0".
    const Card card = registry_slot ? cards_.card(*registry_slot) : Card{};
    const bool refused = fields.size() < 3 || slot.logged_in || taken || !registry_slot
                         || card.rights.isEmpty() || card.rights.startsWith(u'0')
                         || card.password.isEmpty() || card.password != password;
    if (refused) {
        send(slot, message_type::login, {QStringLiteral("0")});
        // Closing destroys the slot this reference points to, so nothing may touch it before the
        // return.
        if (++slot.refused_logins >= kMaxRefusedLogins)
            close_slot(slot.number);
        return;
    }
    slot.logged_in = true;
    slot.sent_card_no = card_no;
    slot.card_no = card.card_no;
    slot.user = fields[2];
    // Rights hold the level in the first character and the door mask in the rest: "3101" gives
    // level 3 and mask "101", which is stations 1 and 3.
    slot.level = card.rights.left(1).toInt();
    slot.door_mask = card.rights.mid(1);
    send(slot, message_type::login, {card.rights.left(1), slot.door_mask});
    emit online_list_changed(online_list());
}

// Refusing has a side effect: the first refusal on a connection is shown to the operator, later
// ones pass silently. The client itself is sent nothing.
bool MessageService::allowed(Slot &slot, int level)
{
    if (slot.logged_in && slot.level >= level)
        return true;
    refuse(slot);
    return false;
}

void MessageService::refuse(Slot &slot)
{
    if (slot.told_not_allowed)
        return;
    slot.told_not_allowed = true;
    say(clock_text() + u' ' + slot.address + kNotAllowed);
}

int MessageService::door_limit() const
{
    // Both bounds are needed, as last_door and the table size are set separately. With last_door
    // at -1 the limit is 0 and no door number passes.
    return std::min(state_.last_door + 1, state_.door_count());
}

void MessageService::door_data(Slot &slot, const QStringList &fields)
{
    const std::optional<int> door = field_number(fields, 0);
    const bool exists =
        door && *door >= 0 && *door < door_limit() && !state_.door_info[*door].isEmpty();
    // An answer goes out even for an unknown door: the number as asked, and the type character in
    // place of the data. Asking for 99 on a three-door station returns "99" and the character with
    // value 2.
    send(slot, message_type::door_data,
         {door ? QString::number(*door) : fields.value(0),
          exists ? state_.door_info[*door] : QString(QChar(message_type::door_data))});
}

bool MessageService::door_allowed(const Slot &slot, int door) const
{
    if (door < 0 || door >= state_.door_count())
        return false;
    if (slot.level >= 5)
        return true;
    const QString &info = state_.door_info[door];
    // The mask goes by station number, not door index, and that number is read from the text after
    // the last comma. Without a comma lastIndexOf() gives -1 and the whole text is read. If it
    // yields 3, mask "101" is tested at index 2 and the door is allowed.
    const int station = station_number(info.mid(info.lastIndexOf(u',') + 1));
    return station > 0 && station <= slot.door_mask.size() && slot.door_mask[station - 1] == u'1';
}

void MessageService::command(Slot &slot, const QStringList &fields)
{
    const std::optional<int> door = field_number(fields, 0);
    const QString code = fields.value(2).trimmed();
    static const QStringList kCodes{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                    QStringLiteral("3")};
    // A malformed command is dropped without an answer or a notice; a well-formed one for a door
    // outside the mask is reported through refuse().
    if (fields.size() < 3 || !door || *door < 0 || *door >= door_limit() || !kCodes.contains(code))
        return;
    if (!door_allowed(slot, *door)) {
        refuse(slot);
        return;
    }
    // The requester is who logged in, whatever the message claims.
    state_.remote_card[*door] = slot.card_no;
    // There is one entry per door, so a newer command replaces one that has not been taken yet.
    state_.remote_cmd[*door] = code;
}

void MessageService::query(Slot &slot, const QStringList &fields)
{
    const QString sub_code = fields.value(0).trimmed();
    const std::optional<int> number = field_number(fields, 1);
    const auto answer = [&](int n, const QString &text) {
        send(slot, message_type::query, {sub_code, QString::number(n), text});
    };
    // Sub-codes 0 and 1 read a number from the door state or alarm table, and a bad door number is
    // answered with "-2". Sub-code 2 reads a card by its slot and stays silent when the slot is
    // out of range.
    if (sub_code == u"0" || sub_code == u"1") {
        const QList<int> &table = sub_code == u"0" ? state_.door_state : state_.alarm_flag;
        if (number && *number >= 0 && *number < door_limit() && *number < table.size())
            answer(*number, QString::number(table[*number]));
        else
            answer(number.value_or(0), QStringLiteral("-2"));
    } else if (sub_code == u"2") {
        if (number && *number >= 0 && *number < cards_.count())
            answer(*number, card_answer(cards_.card(*number)));
    } else if (sub_code == u"3") {
        const QString holder = fields.value(2);
        // The answer names the slot that was found. When there is no match, or the number or
        // holder is missing, it carries kSlotCount and kQueryEnd instead.
        const std::optional<int> found = number && *number >= 0 && !holder.isEmpty()
                                             ? cards_.find_by_holder(holder, *number)
                                             : std::nullopt;
        if (found)
            answer(*found, card_answer(cards_.card(*found)));
        else
            answer(CardRegistry::kSlotCount, kQueryEnd);
    }
}

void MessageService::subscribe(Slot &slot)
{
    slot.subscribed = true;
    QString doors;
    // The answer has one digit per door index, so "101" means the first and third doors may be
    // followed. Subscribing again only repeats it.
    for (int door = 0; door < door_limit(); ++door)
        doors += door_allowed(slot, door) ? u'1' : u'0';
    send(slot, message_type::subscribe, {doors});
}

void MessageService::send(Slot &slot, int type, const QStringList &fields)
{
    // This only queues the bytes; read_slot() or flush_all() pushes them out.
    slot.socket->write(encode_message(type, fields));
}

void MessageService::MessageSend(int type, const QString &text)
{
    for (const auto &slot : slots_) {
        // Typed messages go to logged-in clients, while broadcast() also reaches those that have
        // not logged in.
        if (slot && slot->logged_in)
            send(*slot, type, {text});
    }
    flush_all();
}

void MessageService::flush_all()
{
    // Each flush may close its slot; nothing of it is used afterwards.
    for (const auto &slot : slots_) {
        if (slot)
            slot->socket->flush();
    }
}

bool MessageService::broadcast(const QString &text)
{
    if (text.isEmpty() || client_count() == 0)
        return false;
    const QByteArray bytes = encode_broadcast(text);
    for (const auto &slot : slots_) {
        if (slot)
            slot->socket->write(bytes);
    }
    flush_all();
    return true;
}

void MessageService::door_event(int door_index, const QString &message)
{
    const QByteArray bytes = encode_door_event({door_index, message});
    for (const auto &slot : slots_) {
        // The right is tested for each event and not only when subscribing, so a change in
        // door_info takes effect at once.
        if (slot && slot->subscribed && door_allowed(*slot, door_index))
            slot->socket->write(bytes);
    }
    flush_all();
}

QString MessageService::door_digits(const QList<int> &table) const
{
    QString digits;
    // A digit's position stands for its door, which holds only while each value in the table is a
    // single digit.
    for (int door = 0; door < door_limit() && door < table.size(); ++door)
        digits += QString::number(table[door]);
    return digits;
}

void MessageService::second_tick()
{
    const QString bells = door_digits(state_.bell_flag);
    if (bells.contains(QRegularExpression(QStringLiteral("[1-9]")))) {
        if (!StillPlay(kBellPeriodS))
            emit sound(QStringLiteral("doorbell.wav"));
        MessageSend(message_type::doorbell, bells);
    }
    // Bell flags are cleared on each tick, so a ring is reported once, and several rings within
    // one tick count as one. Alarm flags are left as they are.
    std::fill(state_.bell_flag.begin(), state_.bell_flag.end(), 0);

    const QString alarms = door_digits(state_.alarm_flag);
    if (!alarms.contains(QRegularExpression(QStringLiteral("[1-9]")))) {
        // Forgetting the old state makes the next alarm count as new, even on the same door.
        last_alarm_.clear();
        return;
    }
    if (!StillPlay(kAlarmPeriodS))
        emit sound(QStringLiteral("alarm2.wav"));
    if (alarms == last_alarm_)
        return;
    bool more = last_alarm_.isEmpty();
    // Only a door going from 0 to 1 counts as more: "100" to "110" does, "110" to "100" does not.
    // The first alarm after a quiet spell counts without a comparison.
    for (qsizetype i = 0; i < alarms.size() && !more; ++i)
        more = alarms[i] == u'1' && i < last_alarm_.size() && last_alarm_[i] == u'0';
    // Starting a running timer begins its delay anew, so alarms that follow closely are gathered
    // into one message.
    if (more)
        alarm_timer_.start();
    last_alarm_ = alarms;
}

void MessageService::alarm_tick()
{
    // The timer repeats by default, so it is stopped to fire once. What is sent is the state at
    // this moment, not the one that started the delay.
    alarm_timer_.stop();
    MessageSend(message_type::alarm, last_alarm_);
}

// False tells the caller to start a sound, and the start is noted at the same time. Bell and alarm
// share play_state_ and play_wait_, so a bell that starts in a tick holds back the alarm sound in
// that same tick.
bool MessageService::StillPlay(int period_s)
{
    const QTime now = current_time().time();
    const int second = now.msecsSinceStartOfDay() / 1000;
    if (!play_state_) {
        play_wait_ = (now.msecsSinceStartOfDay() + 500) / 1000 % kSecondsPerDay;
        play_state_ = true;
        return false;
    }
    const int end = (play_wait_ + period_s) % kSecondsPerDay;
    // The call that reaches the end still returns true and only clears the state. Started at
    // second 36000 with a period of 10, the sound counts as playing through the call at 36010, and
    // the next call starts it again.
    play_state_ = second < end;
    return true;
}

} // namespace vestra
