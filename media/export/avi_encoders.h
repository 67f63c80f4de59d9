#pragma once

#include <QList>
#include <QString>

namespace vestra {

// An FFmpeg encoder whose output an AVI file can carry.
struct AviEncoder
{
    QString name;        // what FFmpeg calls it, e.g. "mpeg4"
    QString description; // FFmpeg's long name
};

// The video encoders of this machine's FFmpeg that the AVI muxer takes and
// that open here, in FFmpeg's order, leaving out experimental and hardware ones.
QList<AviEncoder> avi_video_encoders();
// The same for sound: the audio encoders that open for mono sound.
QList<AviEncoder> avi_audio_encoders();

} // namespace vestra
