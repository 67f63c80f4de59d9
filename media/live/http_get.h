#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

namespace vestra {

// One GET to a video server (a still picture, the digital output), read in
// whole blocks. The body comes through finished when the answer is 200;
// anything else, a failed connection or no whole answer within the time
// limit finishes it without one. Deleting it drops the request silently.
class HttpGet : public QObject
{
    Q_OBJECT

public:
    struct Target
    {
        QString host;
        quint16 port = 80;
        QString user; // Basic authentication when set
        QString password;
    };

    // An answer larger than this is refused.
    static constexpr qsizetype max_answer_bytes = qsizetype(16) << 20;

    HttpGet(const Target &target, const QByteArray &path, int timeout_ms,
            QObject *parent = nullptr);

signals:
    // Once for every request; body is empty unless ok.
    void finished(bool ok, const QByteArray &body);

private:
    void take_bytes(bool closed);
    void finish(bool ok, const QByteArray &body);

    QTcpSocket socket_;
    QTimer timeout_;
    QByteArray received_;
    bool done_ = false;
};

} // namespace vestra
