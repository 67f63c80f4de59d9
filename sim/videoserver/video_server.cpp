/*
 * Simulates one video server: it answers HTTP requests for stills, outputs, streams and talk, and
 * sends timed video packets to its stream clients. Each socket has an entry in connections_ that
 * says how far it has come; read_request() collects the head, answer() picks the reply, and a
 * stream or talk request marks the entry so that tick() or take_talk() carries on with it.
 * listen() opens the port and start() runs the picture timer. The fault setting changes how
 * several of these steps behave.
 */
#include "sim/videoserver/video_server.h"

#include "common/big5_text.h"
#include "common/clock.h"
#include "sim/videoserver/synthetic_picture.h"

#include <QTcpSocket>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

QString hex_bytes(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex(' '));
}

// The lowest bit comes first: levels 5 starts with "HLH".
QString levels_text(int levels)
{
    QString text;
    for (int input = 0; input < digital_input_count; ++input)
        text += (levels >> input) & 1 ? u'H' : u'L';
    return text;
}

} // namespace

VideoServer::VideoServer(int id, VideoServerOptions options, QObject *parent)
    : QObject(parent)
    , id_(id)
    , options_(std::move(options))
{
    // A rate below 1 counts as 1; a rate of 30 gives 33 ms.
    timer_.setInterval(1000 / std::max(1, options_.rate));
    connect(&timer_, &QTimer::timeout, this, &VideoServer::tick);
    connect(&server_, &QTcpServer::newConnection, this, &VideoServer::accept_connections);
    // As many frames as fit in a second, so a new viewer waits about a second at most for a key
    // frame from the encoder.
    const int key_interval = std::max(1, options_.rate);
    if (!options_.source.isEmpty()) {
        source_ = read_file_frames(options_.source, &error_);
        // The file's size replaces the configured one before the encoders and the first picture
        // are made with it. When reading fails, error_ is kept for listen() to report.
        if (!source_.frames.empty())
            options_.size = source_.size;
    }
    encoder_ =
        std::make_unique<VideoEncoder>(options_.codec, options_.size, options_.rate, key_interval);
    // Stills have their own encoder, so a request for one does not disturb the stream's run of
    // frames.
    still_encoder_ = std::make_unique<VideoEncoder>("jpeg", options_.size, 1, 1);
    // Gives a still request something to encode before the first tick.
    picture_ = synthetic_picture(options_.size, options_.name, current_time(), 0);
}

// Without this, a socket closing during destruction could run a handler that uses connections_
// after it is gone.
VideoServer::~VideoServer()
{
    // The sockets outlive this object's members as children of the listener.
    for (QTcpSocket *socket : connections_.keys())
        socket->disconnect(this);
}

bool VideoServer::listen()
{
    if (!options_.source.isEmpty() && source_.frames.empty())
        return false; // error_ says why
    if (!encoder_->is_open()) {
        error_ = encoder_->error();
        return false;
    }
    // A port once obtained is used again, so a server that refused for a while comes back where
    // its clients look for it, even if the configured port is 0 and the system chose one.
    if (!server_.listen(QHostAddress::LocalHost, port_ ? port_ : options_.port)) {
        error_ = server_.errorString();
        return false;
    }
    port_ = server_.serverPort();
    return true;
}

void VideoServer::say(const QString &text)
{
    // The text is appended and not passed to arg(), so a "%1" inside it stays as it is.
    emit exchange(u"[%1 %2:%3] "_s.arg(id_).arg(options_.name).arg(port_) + text);
}

void VideoServer::set_input(int input, bool high)
{
    if (input < 1 || input > digital_input_count)
        return;
    // Inputs count from 1: input 3 is bit 4, so levels 1 become 5 when it goes high.
    const int bit = 1 << (input - 1);
    input_levels_ = high ? input_levels_ | bit : input_levels_ & ~bit;
}

void VideoServer::set_motion(int window, std::optional<MotionWindow> state)
{
    if (window >= 1 && window <= motion_window_count)
        motion_[window - 1] = state;
}

// Empty until a setdo.cgi request has set the channel, which is different from low.
std::optional<bool> VideoServer::output(int channel) const
{
    const auto found = outputs_.find(channel);
    return found == outputs_.end() ? std::nullopt : std::optional<bool>(found->second);
}

void VideoServer::set_fault(VideoServerFault fault)
{
    // Closing the listener turns away new clients only; connections already open go on. The branch
    // below compares with the old fault, so fault_ is assigned last.
    if (fault == VideoServerFault::refuse)
        server_.close();
    else if (fault_ == VideoServerFault::refuse && !server_.isListening())
        listen();
    fault_ = fault;
}

void VideoServer::drop_connections()
{
    // Works on a copy of the keys, because abort() emits disconnected and that handler removes the
    // entry from connections_.
    const auto sockets = connections_.keys();
    for (QTcpSocket *socket : sockets)
        socket->abort();
    say(u"dropped %1 connection(s)"_s.arg(sockets.size()));
}

int VideoServer::stream_count() const
{
    return int(std::count_if(connections_.begin(), connections_.end(),
                             [](const Connection &connection) { return connection.streaming; }));
}

void VideoServer::start()
{
    timer_.start();
}

void VideoServer::stop()
{
    timer_.stop();
}

void VideoServer::accept_connections()
{
    // One signal can stand for several waiting connections, so all are taken.
    while (QTcpSocket *socket = server_.nextPendingConnection()) {
        connections_.insert(socket, Connection{});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read_request(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            connections_.remove(socket);
            // Deleted later, since the socket is still emitting the signal being handled.
            socket->deleteLater();
        });
    }
}

// Handles a connection by its stage: talk data first, then input after an answer, and otherwise a
// head still being collected. A head may come in several pieces, so bytes are added to the buffer
// until its end is found.
void VideoServer::read_request(QTcpSocket *socket)
{
    const auto found = connections_.find(socket);
    if (found == connections_.end())
        return;
    Connection &connection = *found;
    if (connection.talking) {
        connection.chunks += socket->readAll();
        take_talk(socket, connection);
        return;
    }
    if (connection.answered) {
        socket->readAll(); // a stream client has nothing more to say
        return;
    }
    connection.buffer += socket->readAll();
    const qsizetype end = http_head_end(connection.buffer);
    if (end < 0) {
        if (connection.buffer.size() > max_request_head)
            send_and_close(socket, 431, "Request Header Fields Too Large", "text/plain", {});
        return;
    }
    // The connection stays open without a reply, and being marked answered makes later input be
    // thrown away.
    if (fault_ == VideoServerFault::stall) {
        say(u"<- request held back (stalled)"_s);
        connection.answered = true;
        return;
    }
    const auto request = parse_http_request(QByteArrayView(connection.buffer).first(end));
    // Set before any reply is sent, as closing the socket may remove the entry this reference
    // points to.
    connection.answered = true;
    if (!request) {
        send_and_close(socket, 400, "Bad Request", "text/plain", {});
        return;
    }
    say(u"<- %1 %2%3"_s.arg(QString::fromLatin1(request->method), request->path,
                            request->query.isEmpty() ? QString()
                                                     : u"?"_s + request->query.toString()));
    // Bytes after the head may be the first talk chunks. They are copied now, while the entry
    // surely exists.
    const QByteArray body = connection.buffer.mid(end);
    answer(socket, connection, *request);
    // Looked up again: an answer may have closed the connection.
    const auto talk = connections_.find(socket);
    if (talk != connections_.end() && talk->talking) {
        // These bytes have left the socket already, so no further readyRead would announce them.
        talk->chunks = body;
        take_talk(socket, *talk);
    }
}

// Chooses the reply by method and path. Talk is the one POST accepted, so it is tested before
// other methods get 405.
void VideoServer::answer(QTcpSocket *socket, Connection &connection, const HttpRequest &request)
{
    if (request.method == "POST" && request.path == u"/cgi-bin/talk.cgi") {
        answer_talk(socket, connection, request);
        return;
    }
    if (request.method != "GET") {
        send_and_close(socket, 405, "Method Not Allowed", "text/plain", {});
        return;
    }
    if (request.path == u"/cgi-bin/video.jpg") {
        send_and_close(socket, 200, "OK", "image/jpeg", still_picture());
        return;
    }
    if (request.path == u"/cgi-bin/setdo.cgi") {
        for (const auto &[key, value] : request.query.queryItems()) {
            bool numeric = false;
            // "do2=L" sets channel 2 low; a key without a number after "do", or a value other than
            // H or L, gets 400.
            const int channel = key.startsWith(u"do"_s) ? key.mid(2).toInt(&numeric) : 0;
            if (!numeric || (value != u"H" && value != u"L")) {
                send_and_close(socket, 400, "Bad Request", "text/plain", {});
                return;
            }
            outputs_[channel] = value == u"H";
            say(u"digital output %1 = %2"_s.arg(channel).arg(value));
            emit output_changed(channel, value == u"H");
        }
        send_and_close(socket, 200, "OK", "text/plain", "OK\r\n");
        return;
    }
    if (request.path == u"/cgi-bin/stream.hgd") {
        answer_stream(socket, connection, request);
        return;
    }
    send_and_close(socket, 404, "Not Found", "text/plain", {});
}

void VideoServer::answer_stream(QTcpSocket *socket, Connection &connection,
                                const HttpRequest &request)
{
    if (!logged_in(request)) {
        send_and_close(socket, 401, "Unauthorized", "text/plain", {},
                       "WWW-Authenticate: Basic realm=\"videoserver\"\r\n");
        return;
    }
    ClipHeader header;
    header.layout = 1;
    // One bit per input, all set: four inputs would give 15.
    header.di_mask = (1 << digital_input_count) - 1;
    header.description = encode_cp950(options_.name);
    const QByteArray head =
        http_response_head(200, "OK", "application/octet-stream", -1) + encode_clip_header(header);
    socket->write(head);
    socket->flush();
    // From now on tick() sends packets here; the clip header has been written first, so it
    // precedes them.
    connection.streaming = true;
    say(u"-> 200 stream channel %1, clip header %2"_s.arg(
        request.query.queryItemValue(u"channel"_s), hex_bytes(encode_clip_header(header))));
}

bool VideoServer::logged_in(const HttpRequest &request) const
{
    // Without a configured user everybody is let in. Otherwise the wrong_password fault refuses
    // even the right login. The user is tested for presence before it is compared.
    return options_.user.isEmpty()
           || (fault_ != VideoServerFault::wrong_password && request.user
               && *request.user == options_.user && request.password == options_.password);
}

int VideoServer::talk_count() const
{
    return int(std::count_if(connections_.begin(), connections_.end(),
                             [](const Connection &connection) { return connection.talking; }));
}

void VideoServer::answer_talk(QTcpSocket *socket, Connection &connection,
                              const HttpRequest &request)
{
    if (!logged_in(request)) {
        send_and_close(socket, 401, "Unauthorized", "text/plain", {},
                       "WWW-Authenticate: Basic realm=\"videoserver\"\r\n");
        return;
    }
    // No reply goes out yet: take_talk() sends it when the talk ends or breaks.
    connection.talking = true;
    connection.talk_channel = request.query.queryItemValue(u"channel"_s).toInt();
    say(u"talk channel %1 opened"_s.arg(connection.talk_channel));
}

// Takes the talk body apart chunk by chunk: size in hexadecimal, CR LF, the
// µ-law bytes, CR LF; a chunk of size 0 ends the talk.
void VideoServer::take_talk(QTcpSocket *socket, Connection &connection)
{
    QByteArray &chunks = connection.chunks;
    qint64 received = 0;
    bool ended = false;
    bool broken = false;
    while (!ended && !broken) {
        const qsizetype line_end = chunks.indexOf("\r\n");
        // Up to 16 bytes may wait for their line end; more without one count as a broken chunk.
        if (line_end < 0 && chunks.size() <= 16)
            break; // the size line is still coming
        bool ok = line_end >= 0;
        const qint64 size = ok ? chunks.left(line_end).toLongLong(&ok, 16) : 0;
        broken = !ok || size < 0 || size > 1 << 20;
        // Nothing is removed until the chunk is complete, so the size line is read again on the
        // next call. "5", CR LF, "abcde", CR LF needs 1 + 2 + 5 + 2 = 10 bytes. The size limit is
        // 1048576.
        if (broken || chunks.size() < line_end + 2 + size + 2)
            break;
        chunks.remove(0, line_end + 2 + size + 2);
        received += size;
        ended = size == 0;
    }
    // Adds up over all talks of this server, not just this connection.
    talk_bytes_ += received;
    if (received > 0)
        say(u"<- talk channel %1: %2 bytes of mu-law, %3 in all"_s.arg(connection.talk_channel)
                .arg(received)
                .arg(talk_bytes_));
    if (broken || ended) {
        // Cleared before the reply, after which the entry may be gone. The connection is still
        // marked answered, so late bytes are discarded.
        connection.talking = false;
        say(broken ? u"talk channel %1: broken chunk"_s.arg(connection.talk_channel)
                   : u"talk channel %1 ended, %2 bytes in all"_s.arg(connection.talk_channel)
                         .arg(talk_bytes_));
        if (broken)
            send_and_close(socket, 400, "Bad Request", "text/plain", {});
        else
            send_and_close(socket, 200, "OK", "text/plain", {});
    }
}

void VideoServer::send_and_close(QTcpSocket *socket, int status, QByteArrayView reason,
                                 QByteArrayView type, const QByteArray &body,
                                 QByteArrayView extra_headers)
{
    socket->write(http_response_head(status, reason, type, body.size(), extra_headers) + body);
    // Closes once the written bytes are out. This may remove the connection's entry, so callers
    // must not use a Connection reference afterwards.
    socket->disconnectFromHost();
    say(u"-> %1 %2, %3 bytes"_s.arg(status).arg(QString::fromLatin1(reason)).arg(body.size()));
}

QByteArray VideoServer::still_picture()
{
    // With a file source tick() draws nothing, so a picture is made here. Otherwise the latest one
    // drawn is encoded.
    if (!source_.frames.empty())
        picture_ = synthetic_picture(options_.size, options_.name, current_time(), pictures_);
    const auto frame = still_encoder_->encode(picture_);
    return frame ? frame->data : QByteArray();
}

// Makes one frame per timer pass and sends the same packet to each stream that can use it. Frames
// are made even when nobody watches, which keeps the picture number moving.
void VideoServer::tick()
{
    const QDateTime now = current_time();
    std::optional<VideoEncoder::Frame> frame;
    if (!source_.frames.empty()) {
        // Loops over the file: with 3 frames, picture 7 is frame 1.
        frame = source_.frames[std::size_t(pictures_) % source_.frames.size()];
    } else {
        picture_ = synthetic_picture(options_.size, options_.name, now, pictures_);
        frame = encoder_->encode(picture_);
    }
    if (!frame)
        return;
    // Counted before the stall check, so the pictures run on unseen during a stall.
    ++pictures_;
    if (fault_ == VideoServerFault::stall)
        return;
    PacketHeader header;
    header.codec = options_.codec;
    header.frame_type = frame->key ? 0 : 1;
    header.di_levels = input_levels_;
    header.stamp = quint32(now.toSecsSinceEpoch());
    header.milliseconds = now.time().msec();
    header.motion = motion_;
    const QByteArray packet = encode_packet(header, frame->data);
    int sent = 0;
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        // A viewer waiting for a key frame is passed over until one comes, because it could not
        // decode a delta frame without it.
        if (!it->streaming || (it->waiting_for_key && !frame->key))
            continue;
        it->waiting_for_key = false;
        it.key()->write(packet);
        it.key()->flush();
        ++sent;
    }
    if (sent > 0) {
        // Prints just the header bytes of the packet, up to where the payload starts, and nothing
        // when no stream took it.
        say(u"-> packet %1 %2 di=%3 %4 bytes to %5 stream(s): %6"_s.arg(
            QString::fromLatin1(header.codec), frame->key ? u"key"_s : u"delta"_s,
            levels_text(input_levels_), QString::number(packet.size()), QString::number(sent),
            hex_bytes(
                QByteArrayView(packet).first(parse_packet_header(packet)->payload_offset()))));
    }
}

} // namespace vestra
