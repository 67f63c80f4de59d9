/*
 * Turns one line of text at a time into calls on the simulator and its servers, and returns the
 * text to print. Options for a new server are layered: set_defaults fills defaults_, and add
 * copies them, lays the command's own options over the copy and hands the result to the simulator.
 * execute deals first with the commands that name no server, then looks the server up once for the
 * rest. Failures come back as ordinary answer text, and quit only raises a flag that the caller
 * has to poll.
 */
#include "sim/videoserver/video_server_console.h"

using namespace Qt::StringLiterals;

namespace vestra {

// The keys, ranges and command words are checked separately in apply_options and execute, so a
// change there needs the same change in this text.
const QString VideoServerConsole::help =
    u"commands:\n"
    "  add NAME [codec=mp4v|jpeg] [size=WxH] [rate=N] [port=N] [user=U] [password=P]\n"
    "      [source=FILE]       a new video server on 127.0.0.1 (port 0 or none: any free port);\n"
    "                          source: send the mp4v frames of FILE in a loop instead of\n"
    "                          drawn pictures (its size wins; still pictures stay drawn)\n"
    "  list                    the servers with their ports and states\n"
    "  di S INPUT 0|1          digital input 1-4 of server S low or high\n"
    "  motion S W off          motion window 1-3 of server S sends no data\n"
    "  motion S W on|trigger LEVEL [X Y W H]\n"
    "                          window W present, calm or triggered, level 0-127,\n"
    "                          area values 0-1023\n"
    "  fault S none|refuse|stall|wrong_password\n"
    "                          refuse connections, answer nothing, or fail every stream login\n"
    "  drop S                  close every open connection of server S now\n"
    "  outputs S               the digital outputs set through setdo.cgi\n"
    "  help, quit\n"
    "requests served: GET /cgi-bin/video.jpg, /cgi-bin/setdo.cgi?do<n>=H|L,\n"
    "  /cgi-bin/stream.hgd?channel=<n> (the live clip stream; Basic login when a user is set);\n"
    "  POST /cgi-bin/talk.cgi?channel=<n> (talk: chunked G.711 mu-law, 8 kHz mono; same login)"_s;

// Writes straight into defaults_, which only later add commands read; an empty answer means that
// every option was accepted.
QString VideoServerConsole::set_defaults(const QStringList &options)
{
    return apply_options(options, defaults_);
}

// Takes the options from left to right and stops at the first one it cannot accept, returning a
// message; empty text means success. Options before the bad one are already in target by then.
QString VideoServerConsole::apply_options(const QStringList &options,
                                          VideoServerOptions &target) const
{
    for (const QString &option : options) {
        // Without a '=' this is -1: left() then returns the whole word as the key, and ok starts
        // false, so a bare "user" is refused. So is "=x", whose key is empty.
        const qsizetype equals = option.indexOf(u'=');
        const QString key = option.left(equals);
        const QString value = equals < 0 ? QString() : option.mid(equals + 1);
        bool ok = equals > 0;
        if (key == u"codec" && (value == u"mp4v" || value == u"jpeg")) {
            target.codec = value.toLatin1();
        } else if (key == u"size") {
            const QStringList parts = value.split(u'x');
            // toInt overwrites ok, so the height is read only after a good width; otherwise a good
            // height would hide a bad width. "352x288" passes, while "352", "352x288x1", an odd
            // side or a side below 16 fails.
            const int width = parts.value(0).toInt(&ok);
            const int height = ok ? parts.value(1).toInt(&ok) : 0;
            ok = ok && parts.size() == 2 && width >= 16 && height >= 16 && width % 2 == 0
                 && height % 2 == 0;
            if (ok)
                target.size = QSize(width, height);
        } else if (key == u"rate") {
            const int rate = value.toInt(&ok);
            ok = ok && rate >= 1 && rate <= 60;
            if (ok)
                target.rate = rate;
        } else if (key == u"port") {
            // toUShort makes the range check as well: 65536 clears ok.
            target.port = value.toUShort(&ok);
        } else if (key == u"user") {
            target.user = value;
        } else if (key == u"password") {
            target.password = value;
        } else if (key == u"source" && !value.isEmpty()) {
            target.source = value;
            // A source file is sent as mp4v frames, so a jpeg codec from the defaults or an
            // earlier option gives way here.
            target.codec = "mp4v";
        } else {
            ok = false;
        }
        if (!ok)
            return u"bad option \"%1\""_s.arg(option);
    }
    return {};
}

QString VideoServerConsole::describe(const VideoServer &server) const
{
    const VideoServerOptions &options = server.options();
    // Indexed by the enum's value, so the names must stay in the order of VideoServerFault.
    static const char *const faults[] = {"none", "refuse", "stall", "wrong_password"};
    // The input levels are printed in base 2, filled to four digits: a value of 5 shows as 0101.
    return u"server %1 \"%2\" 127.0.0.1:%3 %4 %5x%6 %7/s inputs=%8 streams=%9 fault=%10"_s
        .arg(server.id())
        .arg(options.name)
        .arg(server.port())
        .arg(QString::fromLatin1(options.codec))
        .arg(options.size.width())
        .arg(options.size.height())
        .arg(options.rate)
        .arg(server.input_levels(), 4, 2, QChar(u'0'))
        .arg(server.stream_count())
        .arg(QString::fromLatin1(faults[int(server.fault())]));
}

QString VideoServerConsole::add(const QStringList &words)
{
    if (words.size() < 2)
        return u"usage: add NAME [options]"_s;
    // The command's options go into a copy, so a refused command leaves defaults_ as it was, and a
    // key given here counts for this server only.
    VideoServerOptions options = defaults_;
    options.name = words[1];
    const QString bad = apply_options(words.mid(2), options);
    if (!bad.isEmpty())
        return bad;
    QString error;
    VideoServer *server = simulator_.add_server(options, &error);
    if (!server)
        return u"cannot start \"%1\": %2"_s.arg(options.name, error);
    return describe(*server);
}

QString VideoServerConsole::execute(const QString &line)
{
    // Several spaces count as one separator and there is no quoting, so a server name or source
    // path typed here cannot hold a space.
    const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    const QString &command = words[0];
    if (command == u"help")
        return help;
    if (command == u"quit") {
        quit_ = true;
        return {};
    }
    if (command == u"add")
        return add(words);
    if (command == u"list") {
        QStringList lines;
        for (int id = 1; id <= simulator_.count(); ++id)
            lines << describe(*simulator_.server(id));
        return lines.isEmpty() ? u"no servers"_s : lines.join(u'\n');
    }
    // A missing or non-numeric word reads as 0, which is no server's number, so commands that name
    // no server have to be handled above this line.
    VideoServer *server = simulator_.server(words.value(1).toInt());
    if (!server)
        return u"no server \"%1\"; see list"_s.arg(words.value(1));
    const int index = words.value(2).toInt();
    // Here and below, a wrong word count or an index out of range matches no branch and falls
    // through to the last answer.
    if (command == u"di" && words.size() == 4 && index >= 1 && index <= 4) {
        server->set_input(index, words[3] == u"1");
        return describe(*server);
    }
    if (command == u"motion" && words.size() >= 4 && index >= 1 && index <= 3) {
        if (words[3] == u"off") {
            server->set_motion(index, std::nullopt);
            return u"server %1 window %2 off"_s.arg(server->id()).arg(index);
        }
        MotionWindow window;
        window.triggered = words[3] == u"trigger";
        // Values are clamped, not refused, and missing ones read as 0. "motion 1 2 trigger 200 0 0
        // 2000 500" gives level 127 and the area 0, 0, 1023, 500.
        window.level = std::clamp(words.value(4).toInt(), 0, 127);
        for (int i = 0; i < 4; ++i)
            window.area[std::size_t(i)] = std::clamp(words.value(5 + i).toInt(), 0, 1023);
        server->set_motion(index, window);
        return u"server %1 window %2 %3 level %4"_s.arg(server->id())
            .arg(index)
            .arg(window.triggered ? u"triggered"_s : u"calm"_s)
            .arg(window.level);
    }
    if (command == u"fault" && words.size() == 3) {
        static const std::pair<const char16_t *, VideoServerFault> faults[] = {
            {u"none", VideoServerFault::none},
            {u"refuse", VideoServerFault::refuse},
            {u"stall", VideoServerFault::stall},
            {u"wrong_password", VideoServerFault::wrong_password}};
        // A name that is not in the table ends the loop without an answer and gets the
        // unknown-command reply.
        for (const auto &[name, fault] : faults) {
            if (words[2] == QStringView(name)) {
                server->set_fault(fault);
                return describe(*server);
            }
        }
    }
    if (command == u"drop" && words.size() == 2) {
        server->drop_connections();
        return describe(*server);
    }
    if (command == u"outputs" && words.size() == 2) {
        QStringList states;
        // Channels without a state are left out: with 1 high and 3 low the answer is "do1=H
        // do3=L".
        for (int channel = 0; channel <= 16; ++channel) {
            if (const auto state = server->output(channel))
                states << u"do%1=%2"_s.arg(channel).arg(*state ? u'H' : u'L');
        }
        return states.isEmpty() ? u"no output set"_s : states.join(u' ');
    }
    return u"unknown command; try help"_s;
}

} // namespace vestra
