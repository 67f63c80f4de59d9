/*
 * Feeds PCM to the default device through one sink, opened at the first usable chunk and kept
 * while rate and channel count stay the same.
 */
#include "media/present/audio_output.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace vestra {

SystemAudioOutput::SystemAudioOutput() = default;
SystemAudioOutput::~SystemAudioOutput() = default;

void SystemAudioOutput::play(const QByteArray &pcm, int rate, int channels)
{
    if (pcm.isEmpty() || rate <= 0 || channels <= 0)
        return;
    if (!sink_ || rate != rate_ || channels != channels_) {
        // The old sink goes before a new device is looked for; when none fits, no sink is left and
        // the next chunk tries again.
        stop();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return;
        QAudioFormat format;
        format.setSampleRate(rate);
        format.setChannelCount(channels);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            return;
        sink_ = std::make_unique<QAudioSink>(device, format);
        device_ = sink_->start();
        rate_ = rate;
        channels_ = channels;
    }
    if (device_)
        device_->write(pcm);
}

void SystemAudioOutput::stop()
{
    if (sink_)
        sink_->stop();
    sink_.reset();
    // Points into the sink just destroyed.
    device_ = nullptr;
    rate_ = channels_ = 0;
}

} // namespace vestra
