/*
 * Checks an HTTP client in two stages: first the parser alone on whole and broken answers, then
 * the full request against a local server. That server sends its answer byte by byte, so the
 * client has to put it together from partial reads and tell when it is complete. This is when the
 * declared length has arrived or, with no length given, when the connection closes. The server
 * runs in the test's own thread, so it answers only while a wait runs the event loop.
 */
#include "media/live/http_answer.h"
#include "media/live/http_get.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

TEST(HttpAnswer, StatusAndBodyOnceTheAnswerIsWhole)
{
    // closed tells the parser that no more bytes will come. The same answer without a length is
    // thus unfinished while the connection is open and has the body JPEG once it is closed.
    const struct
    {
        const char *bytes;
        bool closed;
        int status; // 0: no answer (yet)
        const char *body;
    } cases[] = {
        {"HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabcdef", false, 200, "abc"},
        {"HTTP/1.1 200 OK\r\ncontent-length:  4 \r\n\r\nabc", false, 0, ""},
        {"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", false, 200, ""},
        {"HTTP/1.0 200 OK\r\nServer: x\r\n\r\nJPEG", false, 0, ""},
        {"HTTP/1.0 200 OK\r\nServer: x\r\n\r\nJPEG", true, 200, "JPEG"},
        {"HTTP/1.0 401 Unauthorized\r\n\r\n", true, 401, ""},
        {"HTTP/1.0 200 OK\r\nContent-Le", true, 0, ""},
        {"HTTP/1.0 200 OK\n\r\n\r\nx", true, 200, "x"},
        {"ICY 200 OK\r\n\r\nx", true, 0, ""},
        {"HTTP/1.0 2000 OK\r\n\r\nx", true, 0, ""},
        {"HTTP/1.0 20x OK\r\n\r\nx", true, 0, ""},
        {"HTTP/1.0 200 OK\r\nContent-Length: -1\r\n\r\nx", true, 0, ""},
        {"HTTP/1.0 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nxy", true, 0, ""},
        {"HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nx", true, 0, ""},
    };
    for (const auto &c : cases) {
        const auto answer = parse_http_answer(QByteArray(c.bytes), c.closed);
        // A missing answer counts as 0, the value the table uses for it, so one check covers both
        // outcomes.
        EXPECT_EQ(answer ? answer->status : 0, c.status) << c.bytes;
        if (answer) {
            EXPECT_EQ(answer->body, QByteArray(c.body)) << c.bytes;
        }
    }
}

// A server that answers every connection with the given bytes, one byte
// per write, and keeps the connection open unless told to close it.
class Trickle : public QObject
{
public:
    Trickle(QByteArray answer, bool close)
    {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this, answer, close] {
            QTcpSocket *socket = server_.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, answer, close] {
                request_ += socket->readAll();
                // The request may come in pieces. Answering starts once the blank line that ends
                // its head is there, which is enough as a GET has no body here.
                if (!request_.endsWith("\r\n\r\n"))
                    return;
                for (const char byte : answer) {
                    socket->write(&byte, 1);
                    socket->flush();
                    // Runs the event loop between two bytes, so the client gets a chance to read
                    // one before the next is sent.
                    QTest::qWait(1);
                }
                if (close)
                    socket->disconnectFromHost();
            });
        });
    }
    quint16 port() const { return server_.serverPort(); }
    const QByteArray &request() const { return request_; }

private:
    QTcpServer server_;
    QByteArray request_;
};

TEST(HttpGet, FinishesOnceWithTheBodyOfA200Only)
{
    const struct
    {
        const char *answer;
        bool close;
        bool ok;
        const char *body;
    } cases[] = {
        {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nimage", false, true, "image"},
        {"HTTP/1.0 200 OK\r\n\r\npicture", true, true, "picture"},
        {"HTTP/1.0 401 Unauthorized\r\nContent-Length: 0\r\n\r\n", false, false, ""},
        {"HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\nshort", true, false, ""},
        {"garbage", true, false, ""},
        {"HTTP/1.0 200 OK\r\n\r\nnever closed", false, false, ""}, // the time limit ends it
    };
    for (const auto &c : cases) {
        Trickle server(c.answer, c.close);
        // The limit of 1500 ms is shorter than the 5000 ms waited for below, so the answer that
        // neither states a length nor ends still finishes in time, as a failure.
        HttpGet get({u"127.0.0.1"_s, server.port(), u"admin"_s, u"pw"_s}, "/cgi-bin/video.jpg",
                    1500);
        QSignalSpy finished(&get, &HttpGet::finished);
        ASSERT_TRUE(finished.wait(5000)) << c.answer;
        QTest::qWait(50); // nothing more may come
        ASSERT_EQ(finished.size(), 1) << c.answer;
        EXPECT_EQ(finished[0][0].toBool(), c.ok) << c.answer;
        EXPECT_EQ(finished[0][1].toByteArray(), QByteArray(c.body)) << c.answer;
        EXPECT_TRUE(server.request().startsWith("GET /cgi-bin/video.jpg HTTP/1.0\r\n"));
        EXPECT_TRUE(server.request().contains("\r\nAuthorization: Basic YWRtaW46cHc=\r\n"));
    }

    // Nobody listening.
    QTcpServer probe;
    // The system picks a free port; closing the probe again leaves a port number where nobody
    // answers.
    probe.listen(QHostAddress::LocalHost);
    const quint16 closed_port = probe.serverPort();
    probe.close();
    HttpGet refused({u"127.0.0.1"_s, closed_port, {}, {}}, "/", 5000);
    QSignalSpy finished(&refused, &HttpGet::finished);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(finished[0][0].toBool());
}

} // namespace
} // namespace vestra
