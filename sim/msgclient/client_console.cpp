/*
 * Turns typed lines into calls on a list of MessageClient objects. The constructor creates the
 * first client, so the list is never empty; spawn adds more. Login goes to the first client alone,
 * while door, query, command and subscribe lines go to every one. The text execute() returns only
 * acknowledges the line; what the clients report comes through the line signal.
 */
#include "sim/msgclient/client_console.h"

#include "sim/msgclient/message_client.h"

namespace vestra {

const QString ClientConsole::kHelp = QStringLiteral(
    "commands:\n"
    "  login CARD PASSWORD USER   log the first client in\n"
    "  door N                     door data of door N\n"
    "  open N | arm N | release N | disarm N   remote command for door N\n"
    "  state N | alarm N          door_state or alarm flag of door N\n"
    "  card SLOT                  the card in a registry slot\n"
    "  find NAME FROM             the first card of a holder from a slot on\n"
    "  subscribe                  the door panels' messages from now on (level 2 and up;\n"
    "                             the answer names the doors, \"1\" for each followed)\n"
    "  spawn N CARD PASSWORD      N more clients logging in with cards CARD, CARD+1, ...\n"
    "  help                       this text\n"
    "  quit                       end the program\n"
    "door, command and query lines go out from every client; every message\n"
    "received is printed with a time stamp and the client's name, the door\n"
    "panels' messages, after a subscribe, as \"event: door N: ...\"");

ClientConsole::ClientConsole(QString host, quint16 port)
    : host_(std::move(host))
    , port_(port)
{
    add_client(QStringLiteral("client1"));
}

// Defined here because the header only declares MessageClient, and unique_ptr needs the complete
// type to delete it.
ClientConsole::~ClientConsole() = default;

MessageClient &ClientConsole::add_client(const QString &name)
{
    // The returned reference stays valid as the vector grows, because the client itself lives on
    // the heap.
    clients_.push_back(std::make_unique<MessageClient>(name));
    MessageClient &client = *clients_.back();
    // Connected ahead of connect_to() so that no line about the connection attempt is lost.
    connect(&client, &MessageClient::line, this, &ClientConsole::line);
    client.connect_to(host_, port_);
    return client;
}

QString ClientConsole::execute(const QString &line)
{
    const QStringList words = line.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    const QString &verb = words[0];
    bool ok = false;
    // A missing or non-numeric word leaves ok false. Login ignores that, and find reuses ok for
    // its third word, since its second is a name.
    const int n = words.value(1).toInt(&ok);
    if (verb == u"quit") {
        quit_ = true;
        return QStringLiteral("bye");
    }
    if (verb == u"help")
        return kHelp;
    if (verb == u"subscribe" && words.size() == 1) {
        for (const auto &client : clients_)
            client->subscribe();
        return QStringLiteral("sent");
    }
    if (verb == u"login" && words.size() == 4) {
        first().login(words[1], words[2], words[3]);
        return QStringLiteral("login sent");
    }
    if (verb == u"find" && words.size() == 3) {
        const int from = words[2].toInt(&ok);
        if (!ok)
            return kHelp;
        for (const auto &client : clients_)
            client->query(3, from, words[1]);
        return QStringLiteral("sent");
    }
    if (verb == u"spawn" && words.size() == 4 && ok) {
        const qlonglong card = words[2].toLongLong(&ok);
        if (!ok || n < 1)
            return kHelp;
        for (int i = 0; i < n; ++i) {
            // The name is built before the client is added: with one client present, spawn 2 makes
            // client2 and client3.
            MessageClient &client = add_client(QStringLiteral("client%1").arg(client_count() + 1));
            // Cards are padded with zeros to ten digits: card 42 with i = 1 becomes "0000000043".
            client.login(QStringLiteral("%1").arg(card + i, 10, 10, QLatin1Char('0')), words[3],
                         client.name());
        }
        return QStringLiteral("%1 clients").arg(client_count());
    }
    if (words.size() != 2 || !ok)
        return kHelp;
    // The position is the code sent: open 0, arm 1, release 2, disarm 3. Reordering the list would
    // change what the doors are told.
    const QStringList commands{QStringLiteral("open"), QStringLiteral("arm"),
                               QStringLiteral("release"), QStringLiteral("disarm")};
    // An unknown verb returns at the first client, before anything has been sent.
    for (const auto &client : clients_) {
        if (verb == u"door")
            client->door(n);
        else if (verb == u"state")
            client->query(0, n);
        else if (verb == u"alarm")
            client->query(1, n);
        else if (verb == u"card")
            client->query(2, n);
        else if (commands.contains(verb))
            client->command(n, static_cast<int>(commands.indexOf(verb)));
        else
            return kHelp;
    }
    return QStringLiteral("sent");
}

} // namespace vestra
