/*
 * Parses one command line and turns it into a call on the simulator, answering with a text to
 * print. execute splits the line into words and then narrows down: first the verbs that take no
 * port, then the port number, then the remaining verbs by their word count. The small parsers
 * above it return an empty optional for input they reject, and execute answers that with the usage
 * text before the simulator is touched. The only state kept here is the quit flag; the controllers
 * live in the simulator.
 */
#include "sim/cardreader/simulator_console.h"

#include "common/big5_text.h"
#include "sim/cardreader/card_reader_simulator.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace vestra {

const QString SimulatorConsole::kHelp =
    QStringLiteral("commands, one per line:\n"
                   "  add PORT STATION [LOGIN]   controller on 127.0.0.1:PORT (0 picks a port),\n"
                   "                             station 1-255, the login text it expects (CP950)\n"
                   "  remove PORT                stop that controller (restart: remove, then add)\n"
                   "  card PORT CODE DIR         card read: CODE 8 hex digits, DIR in or out\n"
                   "  burst CODE DIR             the same card read at every logged-in controller\n"
                   "  key PORT CODE              keypad code 0-65535\n"
                   "  door PORT STATUS           closed, ajar, open, or the status byte in hex\n"
                   "  silent PORT on|off         stop or resume answering polls\n"
                   "  split PORT on|off          send every frame in two writes\n"
                   "  merge PORT on|off          send frames two at a time in one write\n"
                   "  drop PORT                  close the station's connection\n"
                   "  reset PORT                 break the station's connection with a TCP reset\n"
                   "  restart PORT SECONDS       reboot: reset the connection, refuse connections\n"
                   "                             for SECONDS (0-3600), then listen again\n"
                   "  count PORT                 what the controller counted: \"port P cards N\n"
                   "                             keys N relays N key_beeps N error_beeps N\n"
                   "                             alarms N polls N logins N restarts N\"\n"
                   "  trace on|off               print the frames or not (on at start)\n"
                   "  help                       this text\n"
                   "  quit                       end the program\n"
                   "every frame received and sent is printed: time, port, direction, hex, meaning");

namespace {

// Empty when the text does not parse as a whole or the value exceeds max. max itself is allowed:
// with 0xFF, 255 passes and 256 does not.
std::optional<uint> number(const QString &text, int base, uint max)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, base);
    return ok && value <= max ? std::optional<uint>(value) : std::nullopt;
}

// Exactly eight characters are needed, so leading zeros must be typed: 0012ABCD is taken, 12ABCD
// is not.
std::optional<std::uint32_t> card_code(const QString &text)
{
    return text.size() == 8 ? number(text, 16, 0xFFFFFFFFu) : std::nullopt;
}

std::optional<ReaderDirection> direction(const QString &text)
{
    if (text == u"in")
        return ReaderDirection::entry;
    if (text == u"out")
        return ReaderDirection::exit;
    return std::nullopt;
}

std::optional<bool> on_off(const QString &text)
{
    if (text == u"on")
        return true;
    if (text == u"off")
        return false;
    return std::nullopt;
}

// The three words stand for fixed bytes. Other text is read as hex, so 40 equals open and 10 means
// sixteen.
std::optional<std::uint8_t> door_bits(const QString &text)
{
    if (text == u"closed")
        return std::uint8_t{0x00};
    if (text == u"ajar")
        return std::uint8_t{0x01};
    if (text == u"open")
        return std::uint8_t{0x40};
    if (const auto value = number(text, 16, 0xFF))
        return static_cast<std::uint8_t>(*value);
    return std::nullopt;
}

// arg fills the lowest-numbered marker still left, so the calls must follow the order of the
// numbers in the text. For alarms the count of received codes is shown, not the codes.
QString counts(quint16 port, const ControllerStats &s)
{
    return QStringLiteral("port %1 cards %2 keys %3 relays %4 key_beeps %5 error_beeps %6 "
                          "alarms %7 polls %8 logins %9 restarts %10")
        .arg(port)
        .arg(s.cards_sent)
        .arg(s.keys_sent)
        .arg(s.relay_ons)
        .arg(s.key_beeps)
        .arg(s.error_beeps)
        .arg(s.alarm_codes.size())
        .arg(s.polls)
        .arg(s.logins)
        .arg(s.restarts);
}

// The simulator's false does not say why a call failed, so the text names both an unknown port and
// a missing station and repeats the command.
QString done(bool ok, const QString &what)
{
    return ok ? QStringLiteral("ok") : QStringLiteral("no such controller or no station: ") + what;
}

} // namespace

QString SimulatorConsole::execute(const QString &line)
{
    const QString trimmed = line.trimmed();
    const QStringList words =
        trimmed.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    const QString &verb = words[0];
    if (verb == u"quit") {
        quit_ = true;
        return QStringLiteral("bye");
    }
    if (verb == u"help")
        return kHelp;
    const QString usage = QStringLiteral("bad command, try help: ") + trimmed;
    // quit and help stand before this test because they need no argument; the verbs below rely on
    // it when they read words[1].
    if (words.size() < 2)
        return usage;
    // trace and burst are handled before the port is parsed because their second word is a flag or
    // a card code, which would be refused or misread as a port.
    if (verb == u"trace" && words.size() == 2) {
        const auto flag = on_off(words[1]);
        if (!flag)
            return usage;
        sim_.set_trace(*flag);
        return QStringLiteral("ok");
    }
    if (verb == u"burst") {
        const auto card = card_code(words[1]);
        const auto dir = words.size() == 3 ? direction(words[2]) : std::nullopt;
        if (!card || !dir)
            return usage;
        int sent = 0;
        // Controllers where send_card fails are not counted: with three controllers and two logged
        // in, the answer says 2. With none logged in it says 0 and is not treated as an error.
        for (const quint16 each : sim_.ports())
            sent += sim_.send_card(each, *card, *dir) ? 1 : 0;
        return QStringLiteral("card sent to %1 controllers").arg(sent);
    }
    // 0 passes here because add uses it to ask for a free port.
    const auto port = number(words[1], 10, 0xFFFF);
    if (!port)
        return usage;
    const auto p = static_cast<quint16>(*port);

    if (verb == u"add" && words.size() >= 3) {
        const auto station = number(words[2], 10, 0xFF);
        if (!station || *station == 0)
            return usage;
        // The login is the rest of the line after the station, spaces kept.
        const QRegularExpression head(QStringLiteral("^\\s*add\\s+\\S+\\s+\\S+\\s?"));
        // Works on line, not on trimmed, and the pattern takes at most one blank after the
        // station. If two blanks stand before the login, the second belongs to it, and trailing
        // blanks count too. With nothing after the station the login is empty.
        const QString login = QString(line).remove(head);
        const quint16 bound =
            sim_.add_controller(p, static_cast<std::uint8_t>(*station), encode_cp950(login));
        if (bound == 0)
            return QStringLiteral("cannot listen on port ") + words[1];
        // Names the port actually bound, which is how the user learns the one picked for port 0.
        return QStringLiteral("controller on port ") + QString::number(bound) + u" station "
               + words[2];
    }
    if (verb == u"remove" && words.size() == 2)
        return done(sim_.remove_controller(p), trimmed);
    if (verb == u"drop" && words.size() == 2)
        return done(sim_.drop(p), trimmed);
    if (verb == u"reset" && words.size() == 2)
        return done(sim_.reset(p), trimmed);
    if (verb == u"count" && words.size() == 2) {
        const ControllerStats *stats = sim_.stats(p);
        return stats ? counts(p, *stats) : done(false, trimmed);
    }
    if (verb == u"restart" && words.size() == 3) {
        const auto seconds = number(words[2], 10, 3600);
        // The limit also keeps the product within int: 3600 seconds become 3600000 ms.
        return seconds ? done(sim_.restart(p, int(*seconds) * 1000), trimmed) : usage;
    }
    // The verbs below take three words, apart from card with four. This check must come before
    // words[2] is read, as a line of two words can get this far.
    if (words.size() != 3 && !(verb == u"card" && words.size() == 4))
        return usage;
    if (verb == u"card" && words.size() == 4) {
        const auto card = card_code(words[2]);
        const auto dir = direction(words[3]);
        if (!card || !dir)
            return usage;
        return done(sim_.send_card(p, *card, *dir), trimmed);
    }
    if (verb == u"key") {
        const auto code = number(words[2], 10, 0xFFFF);
        return code ? done(sim_.send_keypad(p, static_cast<std::uint16_t>(*code)), trimmed) : usage;
    }
    if (verb == u"door") {
        const auto bits = door_bits(words[2]);
        return bits ? done(sim_.set_door(p, *bits), trimmed) : usage;
    }
    // silent, split and merge share the on or off word. Unknown verbs, and known ones with a wrong
    // word count, can also arrive here and end in the usage text.
    const auto flag = on_off(words[2]);
    if (!flag)
        return usage;
    if (verb == u"silent")
        return done(sim_.set_silent(p, *flag), trimmed);
    if (verb == u"split")
        return done(sim_.set_split(p, *flag), trimmed);
    if (verb == u"merge")
        return done(sim_.set_merge(p, *flag), trimmed);
    return usage;
}

} // namespace vestra
