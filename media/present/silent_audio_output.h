#pragma once

#include "media/present/audio_output.h"

namespace vestra {

// An audio output that drops the sound: for runs that have, or want, no audio
// device (tests, fuzzing, benchmarks).
class SilentAudioOutput : public AudioOutput
{
public:
    void play(const QByteArray &, int, int) override {}
    void stop() override {}
};

} // namespace vestra
