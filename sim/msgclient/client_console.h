#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace vestra {

class MessageClient;

// The line commands of msgclient, one per line; door and query commands go
// from every client:
//   login CARD PASSWORD USER   log the first client in
//   door N | state N | alarm N door data, door_state, alarm_flag of door N
//   open N | arm N | release N | disarm N   remote commands
//   card SLOT | find NAME FROM  card queries
//   subscribe                  the door panels' messages
//   spawn N CARD PASSWORD      N more clients, cards CARD, CARD+1, ...
//   help, quit
class ClientConsole : public QObject
{
    Q_OBJECT

public:
    static const QString kHelp;

    ClientConsole(QString host, quint16 port);
    ~ClientConsole() override;

    // The first client, connected at once.
    MessageClient &first() { return *clients_.front(); }
    int client_count() const { return static_cast<int>(clients_.size()); }

    QString execute(const QString &line);
    bool quit_requested() const { return quit_; }

signals:
    // Every client's time-stamped lines.
    void line(const QString &text);

private:
    MessageClient &add_client(const QString &name);

    QString host_;
    quint16 port_;
    std::vector<std::unique_ptr<MessageClient>> clients_;
    bool quit_ = false;
};

} // namespace vestra
