#pragma once

#include "station/message/message_service.h"

#include <QWidget>

class QPlainTextEdit;
class QLineEdit;
class QListWidget;

namespace vestra {

class CardRegistry;
class StationState;

// The remote message service's window: the station's address, the clients
// logged in, the latest connection message, the door events and the
// broadcast. The service itself lives in MessageService.
class Message : public QWidget
{
    Q_OBJECT

public:
    // Size in twips; its width is what the main window keeps free at its right edge.
    static constexpr int kWidth = 2946;
    static constexpr int kHeight = 7950;

    Message(StationState &state, const CardRegistry &cards, quint16 port,
            QWidget *parent = nullptr);

    MessageService &service() { return service_; }

private:
    void show_events(const QString &events);
    void send_broadcast();

    MessageService service_;
    QPlainTextEdit *event_list_ = nullptr;
    QListWidget *online_list_ = nullptr;
    QLineEdit *connection_message_ = nullptr;
    QLineEdit *broadcast_text_ = nullptr;
};

// The station's own address as clients reach it: the first IPv4 address
// that is not a loopback one, else 127.0.0.1.
QString station_address();

} // namespace vestra
