#pragma once

#include "media/live/audio_input.h"
#include "media/live/video_server_channel.h"

#include <QObject>
#include <QTcpSocket>

#include <memory>

namespace vestra {

// Talk to a video server: the microphone's sound as G.711 µ-law, 8 kHz mono,
// in the endless chunked body of POST /cgi-bin/talk.cgi?channel=<n>.
class TalkSender : public QObject
{
    Q_OBJECT

public:
    using Target = VideoServerChannel;

    explicit TalkSender(std::unique_ptr<AudioInput> input, QObject *parent = nullptr);
    ~TalkSender() override;

    // False, with the reason in error(), when the microphone cannot start.
    bool start(const Target &target);
    void stop();
    bool running() const { return running_; }
    const QString &error() const { return error_; }
    qint64 sent_samples() const { return sent_samples_; }

private:
    void send(const QByteArray &pcm);

    std::unique_ptr<AudioInput> input_;
    QTcpSocket socket_;
    QString error_;
    bool running_ = false;
    qint64 sent_samples_ = 0;
};

} // namespace vestra
