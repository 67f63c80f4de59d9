/*
 * Puts a window around the message service: signals from service_ and StationState fill the
 * widgets, and the operator's text goes back through send_broadcast(). The service is a member and
 * the window deletes itself on close, so closing it also stops the service and disconnects its
 * clients. Signals are connected before the service starts, so a failure to open the port is
 * already shown.
 */
#include "station/message.h"

#include "common/sound.h"
#include "station/station_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vestra {

QString station_address()
{
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    }
    return QStringLiteral("127.0.0.1");
}

Message::Message(StationState &state, const CardRegistry &cards, quint16 port, QWidget *parent)
    : QWidget(parent)
    , service_(state, cards)
{
    setObjectName(QStringLiteral("Message"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("訊息伺服器=遠端連線控制"));

    // The address is read once, while the window is built; a later network change shows only in a
    // new window.
    auto *address = new QLabel(QStringLiteral("本機IP：") + station_address(), this);
    address->setObjectName(QStringLiteral("local_ip"));

    auto *heads = new QLabel(QStringLiteral("ID  卡號  使用者  連線IP"), this);
    heads->setObjectName(QStringLiteral("online_heads"));
    online_list_ = new QListWidget(this);
    online_list_->setObjectName(QStringLiteral("online_list"));

    connection_message_ = new QLineEdit(this);
    connection_message_->setObjectName(QStringLiteral("connection_message"));
    connection_message_->setReadOnly(true);

    // A scrolling box, so sixteen wrapped lines never spill over the
    // broadcast row; it follows the newest line at the bottom.
    event_list_ = new QPlainTextEdit(this);
    event_list_->setObjectName(QStringLiteral("event_list"));
    event_list_->setReadOnly(true);

    broadcast_text_ = new QLineEdit(this);
    broadcast_text_->setObjectName(QStringLiteral("broadcast_text"));
    auto *send = new QPushButton(QStringLiteral("廣播發送"), this);
    send->setObjectName(QStringLiteral("broadcast_button"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(address);
    layout->addWidget(new QLabel(QStringLiteral("[ 目前線上人員 ]"), this));
    layout->addWidget(heads);
    // Spare height is shared 2 to 3 between the client list and the event box; the other rows keep
    // their natural height.
    layout->addWidget(online_list_, 2);
    layout->addWidget(connection_message_);
    layout->addWidget(new QLabel(QStringLiteral("[ 事件訊息 ]"), this));
    layout->addWidget(event_list_, 3);
    auto *broadcast_row = new QHBoxLayout;
    broadcast_row->addWidget(broadcast_text_, 1);
    broadcast_row->addWidget(send);
    layout->addLayout(broadcast_row);

    // Panels opened earlier may already have reported events, and the signal tells only of later
    // changes, so the present text is shown first.
    show_events(state.event_list());
    connect(&state, &StationState::event_list_changed, this, &Message::show_events);
    connect(&service_, &MessageService::online_list_changed, this,
            [this](const QStringList &lines) {
                // Each signal carries the whole list, not a difference, so the old lines go first.
                online_list_->clear();
                online_list_->addItems(lines);
            });
    connect(&service_, &MessageService::connection_message_changed, connection_message_,
            &QLineEdit::setText);
    connect(&service_, &MessageService::sound, this, [](const QString &name) { play_sound(name); });
    connect(send, &QPushButton::clicked, this, &Message::send_broadcast);
    connect(broadcast_text_, &QLineEdit::returnPressed, this, &Message::send_broadcast);

    service_.start(port);
}

void Message::show_events(const QString &events)
{
    event_list_->setPlainText(events);
    // Replacing the text puts the cursor back at the start, so it is moved to the end each time.
    event_list_->moveCursor(QTextCursor::End);
    event_list_->ensureCursorVisible();
}

void Message::send_broadcast()
{
    // The text stays in the box after sending. With no text or no client connected, broadcast()
    // sends nothing.
    service_.broadcast(broadcast_text_->text());
}

} // namespace vestra
