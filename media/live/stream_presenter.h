#pragma once

#include "media/clip/clip_reader.h"
#include "media/present/audio_output.h"
#include "media/present/video_pipeline.h"

#include <QImage>
#include <QSize>

#include <memory>
#include <optional>

namespace vestra {

class AudioDecoder;

// Shows and plays a live stream: its pictures are decoded while the live view
// is on and converted only when asked for (one nobody looks at costs
// nothing); its sound plays while it is not switched off.
class StreamPresenter
{
public:
    explicit StreamPresenter(std::unique_ptr<AudioOutput> audio);
    ~StreamPresenter();

    // Decodes or plays one packet as the switches say; true when a new
    // picture came out of it.
    bool take(const ClipPacket &packet);
    // The stream was lost: pictures start again from a key frame.
    void restart() { video_.restart(); }

    bool live_view() const { return live_view_; }
    // Switched off, the latest picture stays and the decoder is let go.
    void set_live_view(bool on);
    bool audio_off() const { return audio_off_; }
    void set_audio_off(bool off);

    // The latest picture at its own size; null before the first.
    const QImage &picture() const;
    // The same fitted into the view's size, converted and scaled in one pass.
    const QImage &view_picture() const;
    void set_view_size(QSize size);
    // The picture at its own size as JPEG into file; false, and no file, when there is none.
    bool save_jpeg(const QString &file) const;
    // How long ago the latest picture was decoded; nothing before the first.
    std::optional<qint64> picture_age_ms() const;
    qint64 pictures_decoded() const { return pictures_; }

private:
    std::unique_ptr<AudioOutput> audio_;
    bool live_view_ = false;
    bool audio_off_ = true;
    mutable VideoPipeline video_;
    std::unique_ptr<AudioDecoder> sound_;
    QByteArray sound_tag_;
    mutable QImage picture_;
    mutable bool picture_stale_ = false; // the decoder holds a newer picture
    mutable QImage view_picture_;
    mutable bool view_picture_stale_ = false;
    QSize view_size_;
    qint64 pictures_ = 0;
    std::optional<qint64> picture_decoded_ms_;
};

} // namespace vestra
