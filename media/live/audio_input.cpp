/*
 * Records the default microphone through a pull device of Qt and hands each block of sound to the
 * receiver as it arrives. Each start() begins by ending the recording before it.
 */
#include "media/live/audio_input.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>

using namespace Qt::StringLiterals;

namespace vestra {

SystemAudioInput::SystemAudioInput() = default;

SystemAudioInput::~SystemAudioInput()
{
    stop();
}

bool SystemAudioInput::start(Receiver receiver)
{
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        error_ = u"no microphone"_s;
        return false;
    }
    QAudioFormat format;
    format.setSampleRate(8000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    // The format is checked, not converted: a device without 8 kHz mono is turned down here.
    if (!device.isFormatSupported(format)) {
        error_ = u"the microphone cannot record 8 kHz mono"_s;
        return false;
    }
    source_ = std::make_unique<QAudioSource>(device, format);
    device_ = source_->start();
    if (!device_) {
        error_ = u"the microphone cannot be opened"_s;
        source_.reset();
        return false;
    }
    // The device is the connection's context, so the connection ends when the source destroys it.
    QObject::connect(device_, &QIODevice::readyRead, device_,
                     [this, receiver] { receiver(device_->readAll()); });
    error_.clear();
    return true;
}

void SystemAudioInput::stop()
{
    // Nothing to stop is fine, so start() and the destructor can call this at any time.
    if (source_)
        source_->stop();
    source_.reset();
    device_ = nullptr;
}

} // namespace vestra
