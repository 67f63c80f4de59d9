#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vestra {

// The Authorization header line for HTTP Basic authentication, empty
// without a user.
QByteArray basic_authorization(const QString &user, const QString &password);

// A whole GET request head for path on host, with the login when one is set.
QByteArray http_get_request(const QByteArray &path, const QString &host, const QString &user,
                            const QString &password);

// The status code of an answer's first line ("HTTP/1.x NNN ..."), when it
// has that form.
std::optional<int> http_status(const QByteArray &status_line);

// A video server's answer to a plain request: the status and the body.
struct HttpAnswer
{
    int status = 0;
    QByteArray body;
};

// Reads an HTTP/1.x answer from the bytes received so far. With a
// Content-Length the answer is whole once that many body bytes have come
// (more are ignored); without one, only when the server has closed the
// connection (closed true). Nothing while it is not whole, or when the
// status line or the length cannot be read (closed tells the two apart for
// the caller: a closed connection without an answer has failed).
std::optional<HttpAnswer> parse_http_answer(const QByteArray &bytes, bool closed);

} // namespace vestra
