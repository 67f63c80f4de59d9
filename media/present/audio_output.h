#pragma once

#include <QByteArray>

#include <memory>

class QAudioSink;
class QIODevice;

namespace vestra {

// Where decoded sound goes: interleaved signed 16-bit PCM.
class AudioOutput
{
public:
    virtual ~AudioOutput() = default;
    virtual void play(const QByteArray &pcm, int rate, int channels) = 0;
    // Drops what is queued, at a stop, a seek or a change of speed.
    virtual void stop() = 0;
};

// The system's default audio device through Qt Multimedia. A machine
// without one plays nothing and reports nothing: that is not an error.
class SystemAudioOutput : public AudioOutput
{
public:
    SystemAudioOutput();
    ~SystemAudioOutput() override;
    void play(const QByteArray &pcm, int rate, int channels) override;
    void stop() override;

private:
    std::unique_ptr<QAudioSink> sink_;
    QIODevice *device_ = nullptr; // owned by the sink
    int rate_ = 0;
    int channels_ = 0;
};

} // namespace vestra
