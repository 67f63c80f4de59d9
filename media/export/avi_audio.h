#pragma once

#include "media/clip/clip_reader.h"

#include <QString>

#include <memory>

struct AVFormatContext;

namespace vestra {

// The sound of an AVI export: one audio stream of the output, fed with the
// recorded audio packets in time order. The recorded frames are copied when
// no encoder is named, the coding is AAC (the one an AVI file times frame by
// frame and for which a silent frame can be made) and the sound keeps one
// format throughout; otherwise they are decoded and encoded by the named
// encoder, or as 16-bit PCM when none is named. Each packet goes where the
// export's clock puts its stamp: sound that lags by more than a little is
// moved on by silence (whole silent frames when copied), sound that runs
// ahead loses as much of its own, so it stays in step with the pictures from
// a late start through every dropout.
class AviAudioTrack
{
public:
    // Adds the stream to output, whose header is not written yet, for packets
    // like first. steady_format tells that every packet to come has first's
    // rate and channels; sound that changes is encoded, since the file's
    // header holds one format. Nothing, with error set, when the encoder
    // cannot be opened.
    static std::unique_ptr<AviAudioTrack> add(AVFormatContext *output, const PacketHeader &first,
                                              const QString &encoder_name, bool steady_format,
                                              QString *error);
    ~AviAudioTrack();
    AviAudioTrack(const AviAudioTrack &) = delete;
    AviAudioTrack &operator=(const AviAudioTrack &) = delete;

    // Writes the frames of one recorded packet at file_ms, its time on the
    // export's clock; packets of another coding than the first are passed
    // over. False, with error set, when writing failed or copied sound
    // changes its format.
    bool write(const ClipPacket &packet, qint64 file_ms, QString *error);
    // Writes what the encoder still holds; call before the file's trailer.
    bool finish(QString *error);

private:
    struct Private;
    explicit AviAudioTrack(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d_;
};

} // namespace vestra
