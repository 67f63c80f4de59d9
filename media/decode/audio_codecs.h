#pragma once

#include <QByteArray>
#include <QByteArrayView>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace vestra {

// FFmpeg's codec for a clip's audio coding tag; none for G.722.1, which
// FFmpeg does not know, and for tags that are no audio.
AVCodecID audio_codec_id(QByteArrayView tag);
// AudioSpecificConfig for raw AAC-LC frames, which carry no header of their own.
QByteArray aac_config(int rate, int channels);
// Whether an AAC frame starts with an ADTS header, and that header's length.
bool is_adts(QByteArrayView frame);
int adts_header_length(QByteArrayView frame);

} // namespace vestra
