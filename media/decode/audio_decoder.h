#pragma once

#include <QByteArray>
#include <QString>

#include "media/clip/clip_format.h"

#include <memory>

namespace vestra {

// Decodes the audio packets of a clip (729A, GAMR, SAMR, aac) to interleaved
// signed 16-bit PCM. There is no G.722.1 decoder to be had: 7221 audio plays
// as silence of the right length, and notice() says so from the first packet.
// A recording may change its rate or channels between packets or frames; the
// output keeps the format of the first sound decoded, and later sound is
// converted to it.
class AudioDecoder
{
public:
    explicit AudioDecoder(QByteArrayView codec_tag);
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder &) = delete;
    AudioDecoder &operator=(const AudioDecoder &) = delete;

    bool is_open() const;
    const QString &error() const;
    const QString &notice() const;

    // PCM for every frame of the packet, at rate() and channels(), which
    // stay as they are once the first frame has been decoded.
    QByteArray decode(const PacketHeader &header, QByteArrayView payload);
    int rate() const;
    int channels() const;

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace vestra
