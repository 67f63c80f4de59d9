/*
 * Routes each packet to the picture or the sound side and drops what is switched off. A decoded
 * picture only sets two stale flags; the conversion to an image waits until picture() or
 * view_picture() is called, which is why these const getters change mutable state. Each getter
 * clears its own flag, so the two images are refreshed independently.
 */
#include "media/live/stream_presenter.h"

#include "common/atomic_save.h"
#include "common/clock.h"
#include "media/decode/audio_decoder.h"

#include <QBuffer>

namespace vestra {

StreamPresenter::StreamPresenter(std::unique_ptr<AudioOutput> audio)
    : audio_(std::move(audio))
{}

StreamPresenter::~StreamPresenter() = default;

bool StreamPresenter::take(const ClipPacket &packet)
{
    const PacketHeader &header = packet.header;
    if (header.stream == StreamKind::video && live_view_) {
        if (video_.decode(header, packet.payload()) <= 0)
            return false;
        picture_stale_ = view_picture_stale_ = true;
        picture_decoded_ms_ = current_msecs_since_epoch();
        ++pictures_;
        return true;
    }
    if (header.stream == StreamKind::audio && !audio_off_) {
        // The decoder is kept from packet to packet and replaced only when a packet names another
        // codec.
        if (!sound_ || sound_tag_ != header.codec) {
            sound_ = std::make_unique<AudioDecoder>(header.codec);
            sound_tag_ = header.codec;
        }
        const QByteArray pcm = sound_->decode(header, packet.payload());
        audio_->play(pcm, sound_->rate(), sound_->channels());
    }
    return false;
}

void StreamPresenter::set_live_view(bool on)
{
    if (live_view_ == on)
        return;
    live_view_ = on;
    // Pictures start again from the next key frame; the last one stays.
    if (!on) {
        // Both images are fetched before the close, because a picture still marked stale exists
        // only in the pipeline.
        picture();
        view_picture();
        video_.close();
    }
}

void StreamPresenter::set_audio_off(bool off)
{
    audio_off_ = off;
    if (off) {
        audio_->stop();
        sound_.reset();
    }
}

const QImage &StreamPresenter::picture() const
{
    if (picture_stale_) {
        picture_ = video_.snapshot();
        picture_stale_ = false;
    }
    return picture_;
}

const QImage &StreamPresenter::view_picture() const
{
    // Without a picture in the pipeline the flag stays set and the previous image is returned.
    if (view_picture_stale_ && video_.has_picture()) {
        // Into the same picture every frame: a fresh one per frame costs page faults.
        video_.present(view_size_, view_picture_);
        view_picture_stale_ = false;
    }
    return view_picture_;
}

void StreamPresenter::set_view_size(QSize size)
{
    if (size == view_size_)
        return;
    view_size_ = size;
    // With nothing in the pipeline to convert from, the old fitted picture stays at its former
    // size.
    view_picture_stale_ = video_.has_picture();
}

bool StreamPresenter::save_jpeg(const QString &file) const
{
    const QImage &shown = picture();
    if (shown.isNull())
        return false;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Encoded in memory first, so a failed encoding never touches the file.
    return shown.save(&buffer, "JPEG", 90) && save_atomically(file, jpeg);
}

std::optional<qint64> StreamPresenter::picture_age_ms() const
{
    if (!picture_decoded_ms_)
        return std::nullopt;
    return current_msecs_since_epoch() - *picture_decoded_ms_;
}

} // namespace vestra
