/*
 * Encodes images one at a time with FFmpeg. The constructor opens the codec and allocates a single
 * reusable frame in the codec's pixel format; encode() converts the image to RGB32, scales it into
 * that frame, stamps it with the next picture number and takes the packet out. If a codec is
 * missing or a checked step of the constructor fails, the context is null, and encode() returns
 * nothing.
 */
#include "media/decode/video_encoder.h"

#include "media/decode/ffmpeg_util.h"
#include "media/decode/video_codecs.h"

extern "C" {
#include <libswscale/swscale.h>

using namespace Qt::StringLiterals;
}

namespace vestra {

struct VideoEncoder::Private
{
    CodecContextPtr context;
    FramePtr frame{av_frame_alloc()};
    PacketPtr packet{av_packet_alloc()};
    SwsContext *scaler = nullptr;
    QString error;
    qint64 next_pts = 0;

    ~Private() { sws_freeContext(scaler); }
};

VideoEncoder::VideoEncoder(QByteArrayView codec_tag, QSize size, int rate, int key_interval)
    : d_(std::make_unique<Private>())
{
    const AVCodecID id = video_codec_id(codec_tag);
    const AVCodec *codec = avcodec_find_encoder(id);
    if (!codec) {
        d_->error = u"no video encoder for \"%1\""_s.arg(QString::fromLatin1(codec_tag));
        return;
    }
    d_->context.reset(avcodec_alloc_context3(codec));
    AVCodecContext *context = d_->context.get();
    context->width = size.width();
    context->height = size.height();
    context->time_base = AVRational{1, rate};
    context->framerate = AVRational{rate, 1};
    context->gop_size = key_interval;
    context->max_b_frames = 0; // a live source sends each picture as it is made
    context->pix_fmt = id == AV_CODEC_ID_MJPEG ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    // An eighth of a bit per pixel: 352 x 288 at 25 pictures a second gives 316800 bits a second.
    // The cast keeps the product from overflowing an int.
    context->bit_rate = qint64(size.width()) * size.height() * rate / 8;
    context->thread_count = 1;
    const int result = avcodec_open2(context, codec, nullptr);
    if (result < 0) {
        d_->error = u"cannot open the %1 encoder: %2"_s.arg(QString::fromLatin1(codec->name),
                                                            av_error_text(result));
        d_->context.reset();
        return;
    }
    d_->frame->format = context->pix_fmt;
    d_->frame->width = context->width;
    d_->frame->height = context->height;
    if (av_frame_get_buffer(d_->frame.get(), 0) < 0) {
        d_->error = u"out of memory for a picture"_s;
        d_->context.reset();
    }
}

VideoEncoder::~VideoEncoder() = default;

bool VideoEncoder::is_open() const
{
    return d_->context != nullptr;
}

const QString &VideoEncoder::error() const
{
    return d_->error;
}

std::optional<VideoEncoder::Frame> VideoEncoder::encode(const QImage &picture)
{
    if (!d_->context)
        return std::nullopt;
    // Format_RGB32 and AV_PIX_FMT_RGB32 are both 32-bit words in native byte order, so the image's
    // rows can go to the scaler as they are.
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    AVFrame *frame = d_->frame.get();
    // The encoder may still hold a reference to the last picture; this gives the frame a buffer of
    // its own before it is drawn over.
    if (av_frame_make_writable(frame) < 0)
        return std::nullopt;
    // Gives back the same scaler while the sizes stay the same, and replaces it when an image of
    // another size comes.
    d_->scaler = sws_getCachedContext(d_->scaler, source.width(), source.height(), AV_PIX_FMT_RGB32,
                                      frame->width, frame->height, AVPixelFormat(frame->format),
                                      SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d_->scaler)
        return std::nullopt;
    const uint8_t *planes[] = {source.constBits()};
    const int strides[] = {int(source.bytesPerLine())};
    sws_scale(d_->scaler, planes, strides, 0, source.height(), frame->data, frame->linesize);
    frame->pts = d_->next_pts++;
    if (avcodec_send_frame(d_->context.get(), frame) < 0)
        return std::nullopt;
    // Without B-frames or extra threads the packet is due at once; if there is none, this picture
    // yields nullopt.
    if (avcodec_receive_packet(d_->context.get(), d_->packet.get()) < 0)
        return std::nullopt;
    Frame encoded;
    // A deep copy, since the packet's data goes with the unref below.
    encoded.data = QByteArray(reinterpret_cast<const char *>(d_->packet->data), d_->packet->size);
    encoded.key = d_->packet->flags & AV_PKT_FLAG_KEY;
    av_packet_unref(d_->packet.get());
    return encoded;
}

} // namespace vestra
