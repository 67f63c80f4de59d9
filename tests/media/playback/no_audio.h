#pragma once

#include "media/playback/audio_output.h"

namespace vestra::testing {

// An audio output that drops the sound: tests need no audio device.
class NoAudio : public AudioOutput
{
public:
    void play(const QByteArray &, int, int) override {}
    void stop() override {}
};

} // namespace vestra::testing
