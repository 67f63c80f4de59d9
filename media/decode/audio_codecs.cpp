/*
 * Maps a clip's audio tags to FFmpeg codecs and gives AAC frames what a decoder or a file header
 * needs: a two-byte configuration for raw frames, and a test for frames that bring an ADTS header
 * instead.
 */
#include "media/decode/audio_codecs.h"

#include "media/clip/clip_format.h"

#include <iterator>

namespace vestra {
namespace {

int aac_channel_configuration(int channels)
{
    // Configurations 1 to 6 are the channel counts; 7 is eight channels
    // (7.1) and 11 seven (6.1); 8 to 10 are reserved.
    switch (channels) {
    case 7:
        return 11;
    case 8:
        return 7;
    default:
        return channels & 0x0f;
    }
}

} // namespace

AVCodecID audio_codec_id(QByteArrayView tag)
{
    if (tag == "729A")
        return AV_CODEC_ID_G729;
    if (tag == "GAMR" || tag == "SAMR")
        return AV_CODEC_ID_AMR_NB;
    if (tag == "aac ")
        return AV_CODEC_ID_AAC;
    return AV_CODEC_ID_NONE;
}

QByteArray aac_config(int rate, int channels)
{
    int index = 4;
    for (int i = 0; i < int(std::size(aac_sample_rates)); ++i) {
        if (aac_sample_rates[i] == rate)
            index = i;
    }
    const int object_type = 2;
    // Five bits of object type, four of rate index, four of channels, three left zero: index 4
    // with two channels gives 0x1210.
    const quint16 bits =
        quint16(object_type << 11 | index << 7 | aac_channel_configuration(channels) << 3);
    QByteArray config;
    config.append(char(bits >> 8));
    config.append(char(bits & 0xff));
    return config;
}

bool is_adts(QByteArrayView frame)
{
    // Twelve sync bits and two zero layer bits must match; the version and protection bits are
    // masked out, so 0xf1 and 0xf9 both pass.
    return frame.size() >= 2 && quint8(frame[0]) == 0xff && (quint8(frame[1]) & 0xf6) == 0xf0;
}

int adts_header_length(QByteArrayView frame)
{
    // Without protection_absent a CRC follows the 7 bytes.
    return is_adts(frame) ? ((quint8(frame[1]) & 0x01) ? 7 : 9) : 0;
}

} // namespace vestra
