#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Sound made by the ffmpeg tool and cut into frames as a camera stores them,
// so decoder and export tests do not lean on our own encoders.
namespace vestra::testing {

// The frames of an ADTS stream, each with its header.
QList<QByteArray> adts_frames(const QByteArray &stream);
// A frame without its ADTS header, as a camera sends raw AAC.
QByteArray without_adts(const QByteArray &frame);

// ADTS frames of a sine tone the ffmpeg tool encodes as AAC-LC. Empty, with
// why set, when ffmpeg failed.
QList<QByteArray> ffmpeg_aac_frames(int rate, int channels, double seconds, int frequency,
                                    QString *why);

// The audio header extension for a packet of these frames, with the rate and
// channel count stored after the frame sizes.
QByteArray sound_extension(const QList<QByteArray> &frames, int rate, int channels);

} // namespace vestra::testing
