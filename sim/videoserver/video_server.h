#pragma once

#include <QHash>
#include <QObject>
#include <QSize>
#include <QTcpServer>
#include <QTimer>

#include "media/clip/clip_format.h"
#include "media/decode/video_encoder.h"
#include "sim/videoserver/file_frames.h"
#include "sim/videoserver/http_request.h"

#include <map>
#include <memory>
#include <optional>

class QTcpSocket;

namespace vestra {

struct VideoServerOptions
{
    QString name = QStringLiteral("Door");
    quint16 port = 0;          // 0: any free port
    QByteArray codec = "mp4v"; // mp4v or jpeg
    QSize size{352, 288};
    int rate = 10; // pictures per second; a key frame every second
    QString user;  // the stream asks for Basic authorisation when set
    QString password;
    // A video file whose mp4v frames are sent in a loop instead of drawn
    // pictures; its size replaces size, and rate still paces the frames.
    QString source;
};

enum class VideoServerFault {
    none,
    refuse,        // stop listening: connections are refused
    stall,         // take requests, answer nothing, send no packets
    wrong_password // every stream login fails
};

// One simulated video server on 127.0.0.1: the still picture, the digital
// output and the live stream in the clip format, with inputs and motion
// windows set from outside and failures on demand.
class VideoServer : public QObject
{
    Q_OBJECT
public:
    VideoServer(int id, VideoServerOptions options, QObject *parent = nullptr);
    ~VideoServer() override;

    bool listen();
    const QString &error() const { return error_; }
    quint16 port() const { return port_; }
    int id() const { return id_; }
    const VideoServerOptions &options() const { return options_; }

    void set_input(int input, bool high); // input 1-4
    int input_levels() const { return input_levels_; }
    void set_motion(int window, std::optional<MotionWindow> state); // window 1-3
    const std::optional<MotionWindow> &motion(int window) const { return motion_[window - 1]; }
    // The digital output's last state per channel, as set through setdo.cgi.
    std::optional<bool> output(int channel) const;

    void set_fault(VideoServerFault fault);
    VideoServerFault fault() const { return fault_; }
    // Closes every open connection now.
    void drop_connections();
    int stream_count() const;
    qint64 pictures() const { return pictures_; }
    // Talk sound received through talk.cgi: µ-law bytes in all, and talks open now.
    qint64 talk_bytes() const { return talk_bytes_; }
    int talk_count() const;

    // Frame timer handler: makes the next picture and sends it to every stream.
    void tick();
    void start();
    void stop();

signals:
    void exchange(const QString &line);
    void output_changed(int channel, bool high);

private:
    struct Connection
    {
        QByteArray buffer;
        bool streaming = false;
        bool answered = false;
        bool waiting_for_key = true; // a stream opens with a picture decodable by itself
        bool talking = false;        // the body is talk sound in chunks
        int talk_channel = 0;
        QByteArray chunks; // talk body not yet taken apart
    };

    void accept_connections();
    void read_request(QTcpSocket *socket);
    void answer(QTcpSocket *socket, Connection &connection, const HttpRequest &request);
    void answer_stream(QTcpSocket *socket, Connection &connection, const HttpRequest &request);
    void answer_talk(QTcpSocket *socket, Connection &connection, const HttpRequest &request);
    void take_talk(QTcpSocket *socket, Connection &connection);
    bool logged_in(const HttpRequest &request) const;
    void send_and_close(QTcpSocket *socket, int status, QByteArrayView reason, QByteArrayView type,
                        const QByteArray &body, QByteArrayView extra_headers = {});
    QByteArray still_picture();
    void say(const QString &text);

    int id_;
    VideoServerOptions options_;
    QTcpServer server_;
    quint16 port_ = 0;
    QString error_;
    QTimer timer_;
    std::unique_ptr<VideoEncoder> encoder_;
    std::unique_ptr<VideoEncoder> still_encoder_;
    FileFrames source_;
    QHash<QTcpSocket *, Connection> connections_;
    QImage picture_;
    qint64 pictures_ = 0;
    int input_levels_ = 0;
    std::array<std::optional<MotionWindow>, motion_window_count> motion_;
    std::map<int, bool> outputs_;
    qint64 talk_bytes_ = 0;
    VideoServerFault fault_ = VideoServerFault::none;
};

} // namespace vestra
