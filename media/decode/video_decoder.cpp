/*
 * Feeds video payloads to an FFmpeg decoder and keeps the newest picture. decode() drops packets
 * until a key frame, copies the payload into a padded, reference-counted buffer and sends it;
 * receive_all() then collects what came out, as it does for flush(). When no codec is found or it
 * cannot be opened, the context stays null, and decode() and flush() return 0 while error() tells
 * why.
 */
#include "media/decode/video_decoder.h"

#include "media/decode/ffmpeg_util.h"
#include "media/decode/video_codecs.h"

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace vestra {

struct VideoDecoder::Private
{
    CodecContextPtr context;
    FramePtr frame{av_frame_alloc()};
    // avcodec_receive_frame() clears the frame it is given even when it has no picture, so it gets
    // this one and the last picture in frame survives.
    FramePtr received{av_frame_alloc()};
    PacketPtr packet{av_packet_alloc()};
    // The payload's padded copy, reused while the decoder holds no reference to it.
    AVBufferRef *payload = nullptr;
    QString error;
    bool waiting_for_key = true;
    bool have_frame = false;
    qint64 pictures = 0;

    ~Private() { av_buffer_unref(&payload); }

    // FFmpeg reads ahead of the data for speed, so the copy carries zeroed padding.
    bool fill_packet(QByteArrayView bytes)
    {
        const std::size_t size = std::size_t(bytes.size());
        const std::size_t needed = size + AV_INPUT_BUFFER_PADDING_SIZE;
        // A buffer that the decoder still refers to must not be overwritten: a new one takes its
        // place, and the old one lives until the decoder lets go. With 64 bytes of padding, a
        // first payload of 1000 bytes needs 1064 and gets 1596.
        if (!payload || !av_buffer_is_writable(payload) || payload->size < needed) {
            // Room to grow: key frames come larger than the frames between them.
            const std::size_t capacity =
                std::max(needed + needed / 2, payload ? std::size_t(payload->size) : 0);
            av_buffer_unref(&payload);
            payload = av_buffer_alloc(capacity);
            if (!payload)
                return false;
        }
        std::memcpy(payload->data, bytes.data(), size);
        std::memset(payload->data + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
        // The packet takes a reference of its own, which av_packet_unref() in decode() gives back
        // while payload stays.
        packet->buf = av_buffer_ref(payload);
        if (!packet->buf)
            return false;
        packet->data = payload->data;
        packet->size = int(size);
        return true;
    }

    int receive_all()
    {
        int count = 0;
        while (avcodec_receive_frame(context.get(), received.get()) == 0) {
            av_frame_unref(frame.get());
            av_frame_move_ref(frame.get(), received.get());
            have_frame = true;
            ++count;
        }
        pictures += count;
        return count;
    }
};

VideoDecoder::VideoDecoder(QByteArrayView codec_tag, int threads)
    : d_(std::make_unique<Private>())
{
    const AVCodec *codec = avcodec_find_decoder(video_codec_id(codec_tag));
    if (!codec) {
        d_->error = u"no video decoder for \"%1\""_s.arg(QString::fromLatin1(codec_tag));
        return;
    }
    d_->context.reset(avcodec_alloc_context3(codec));
    d_->context->thread_count = threads;
    const int result = avcodec_open2(d_->context.get(), codec, nullptr);
    if (result < 0) {
        d_->error = u"cannot open the %1 decoder: %2"_s.arg(QString::fromLatin1(codec->name),
                                                            av_error_text(result));
        d_->context.reset();
    }
}

VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::is_open() const
{
    return d_->context != nullptr;
}

const QString &VideoDecoder::error() const
{
    return d_->error;
}

int VideoDecoder::decode(const PacketHeader &header, QByteArrayView payload)
{
    if (!d_->context)
        return 0;
    if (d_->waiting_for_key) {
        if (!header.key())
            return 0;
        d_->waiting_for_key = false;
    }
    if (!d_->fill_packet(payload))
        return 0;
    if (header.key())
        d_->packet->flags |= AV_PKT_FLAG_KEY;
    const int sent = avcodec_send_packet(d_->context.get(), d_->packet.get());
    av_packet_unref(d_->packet.get());
    // Damage is only noted: decoding goes on, and pictures the decoder still gives are counted.
    if (sent < 0 && sent != AVERROR(EAGAIN))
        d_->error = u"damaged frame: %1"_s.arg(av_error_text(sent));
    return d_->receive_all();
}

int VideoDecoder::flush()
{
    if (!d_->context)
        return 0;
    // A null packet starts draining; after it the decoder takes no more input until its buffers
    // are flushed, hence the call below.
    avcodec_send_packet(d_->context.get(), nullptr);
    const int count = d_->receive_all();
    avcodec_flush_buffers(d_->context.get());
    return count;
}

void VideoDecoder::reset()
{
    // The picture last received stays in frame() until a new one replaces it.
    if (d_->context)
        avcodec_flush_buffers(d_->context.get());
    d_->waiting_for_key = true;
}

const AVFrame *VideoDecoder::frame() const
{
    return d_->have_frame ? d_->frame.get() : nullptr;
}

qint64 VideoDecoder::pictures() const
{
    return d_->pictures;
}

} // namespace vestra
