#pragma once

#include "media/clip/clip_reader.h"

#include <QString>

#include <memory>

struct AVFormatContext;

namespace vestra {

// The sound of an AVI export: one audio stream of the output, fed with the
// recorded audio packets in time order. The recorded frames are copied when
// no encoder is named and an AVI file can carry their coding (AAC, AMR, G.729);
// otherwise they are decoded and encoded by the named encoder, or as 16-bit
// PCM when none is named. The stream runs on sample by sample: pauses in the
// recording are closed up, as the export does with the pictures.
class AviAudioTrack
{
public:
    // Adds the stream to output, whose header is not written yet, for packets
    // like first. Nothing, with error set, when the encoder cannot be opened.
    static std::unique_ptr<AviAudioTrack> add(AVFormatContext *output, const PacketHeader &first,
                                              const QString &encoder_name, QString *error);
    ~AviAudioTrack();
    AviAudioTrack(const AviAudioTrack &) = delete;
    AviAudioTrack &operator=(const AviAudioTrack &) = delete;

    // Writes the frames of one recorded packet; packets of another coding
    // than the first are passed over. False, with error set, when writing failed.
    bool write(const ClipPacket &packet, QString *error);
    // Writes what the encoder still holds; call before the file's trailer.
    bool finish(QString *error);
    bool copying() const;
    qint64 samples() const; // written so far, at the stream's rate

private:
    struct Private;
    explicit AviAudioTrack(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d_;
};

} // namespace vestra
