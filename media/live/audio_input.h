#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QAudioSource;
class QIODevice;

namespace vestra {

// Where the talk sound comes from: signed 16-bit PCM, 8 kHz mono.
class AudioInput
{
public:
    using Receiver = std::function<void(const QByteArray &pcm)>;
    virtual ~AudioInput() = default;
    // False, with the reason in error(), when there is nothing to record from.
    virtual bool start(Receiver receiver) = 0;
    virtual void stop() = 0;
    virtual QString error() const = 0;
};

// The system's default microphone through Qt Multimedia.
class SystemAudioInput : public AudioInput
{
public:
    SystemAudioInput();
    ~SystemAudioInput() override;
    bool start(Receiver receiver) override;
    void stop() override;
    QString error() const override { return error_; }

private:
    std::unique_ptr<QAudioSource> source_;
    QIODevice *device_ = nullptr; // owned by the source
    QString error_;
};

} // namespace vestra
