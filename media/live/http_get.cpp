/*
 * Sends one request once the socket connects, gathers the answer in received_ and tries to parse
 * it after each read. Success, failure and timeout all end in finish(), where done_ lets only the
 * first of them through.
 */
#include "media/live/http_get.h"

#include "media/live/http_answer.h"

namespace vestra {

HttpGet::HttpGet(const Target &target, const QByteArray &path, int timeout_ms, QObject *parent)
    : QObject(parent)
{
    timeout_.setSingleShot(true);
    connect(&timeout_, &QTimer::timeout, this, [this] { finish(false, {}); });
    connect(&socket_, &QTcpSocket::connected, this, [this, target, path] {
        socket_.write(http_get_request(path, target.host, target.user, target.password));
    });
    connect(&socket_, &QTcpSocket::readyRead, this, [this] { take_bytes(false); });
    connect(&socket_, &QTcpSocket::disconnected, this, [this] { take_bytes(true); });
    connect(&socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // The server closing after its answer is how an answer without a length ends.
        if (error == QAbstractSocket::RemoteHostClosedError)
            take_bytes(true);
        else
            finish(false, {});
    });
    // The timer starts before the connect, so the limit covers host lookup, connecting and the
    // whole answer together.
    timeout_.start(timeout_ms);
    socket_.connectToHost(target.host, target.port);
}

void HttpGet::take_bytes(bool closed)
{
    if (done_)
        return;
    received_ += socket_.readAll();
    // The head counts towards the limit too, as received_ holds the answer from its first byte.
    if (received_.size() > max_answer_bytes) {
        finish(false, {});
        return;
    }
    const std::optional<HttpAnswer> answer = parse_http_answer(received_, closed);
    if (answer)
        finish(answer->status == 200, answer->status == 200 ? answer->body : QByteArray());
    else if (closed)
        finish(false, {});
}

void HttpGet::finish(bool ok, const QByteArray &body)
{
    if (done_)
        return;
    done_ = true;
    timeout_.stop();
    // abort() would otherwise raise disconnected and lead back into take_bytes().
    socket_.blockSignals(true);
    socket_.abort();
    // Comes last, so a receiver finds the request already over.
    emit finished(ok, body);
}

} // namespace vestra
