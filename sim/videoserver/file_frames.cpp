/*
 * Reads the MPEG-4 video packets of a file into memory as frames, without decoding them. The file
 * is opened and its best video stream chosen, then packets are copied one by one until reading
 * stops. Each failure goes through one lambda that fills in the error and returns an empty result,
 * so callers can test whether frames is empty.
 */
#include "sim/videoserver/file_frames.h"

#include "media/decode/ffmpeg_util.h"

extern "C" {
#include <libavformat/avformat.h>

using namespace Qt::StringLiterals;
}

namespace vestra {
namespace {

struct InputFree
{
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};

// Data shorter than four bytes gives false, as the loop then does not run.
bool has_configuration(QByteArrayView data)
{
    // The video object layer's start code 00 00 01 2x.
    for (qsizetype i = 0; i + 3 < data.size(); ++i) {
        // The mask accepts 20 to 2f as the last byte: 0x25 & 0xf0 is 0x20.
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && (data[i + 3] & 0xf0) == 0x20)
            return true;
    }
    return false;
}

} // namespace

FileFrames read_file_frames(const QString &path, QString *error, qint64 max_bytes)
{
    FileFrames result;
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = u"%1: %2"_s.arg(path, reason);
        return FileFrames{};
    };
    AVFormatContext *opened = nullptr;
    const int status = avformat_open_input(&opened, path.toUtf8().constData(), nullptr, nullptr);
    if (status < 0)
        return fail(av_error_text(status));
    // Owned only from here on: a failed open frees the context itself.
    const std::unique_ptr<AVFormatContext, InputFree> input(opened);
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        return fail(u"cannot read its streams"_s);
    const int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0 || input->streams[stream]->codecpar->codec_id != AV_CODEC_ID_MPEG4)
        return fail(u"no mp4v video"_s);
    const AVCodecParameters &parameters = *input->streams[stream]->codecpar;
    // A file with the configuration kept apart (MP4) gets it in front of each key frame.
    const QByteArray configuration(reinterpret_cast<const char *>(parameters.extradata),
                                   parameters.extradata_size);
    PacketPtr packet(av_packet_alloc());
    qint64 bytes = 0;
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == stream && packet->size > 0) {
            VideoEncoder::Frame frame;
            frame.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
            frame.data = QByteArray(reinterpret_cast<const char *>(packet->data), packet->size);
            // Streams that already carry the configuration in their key frames are left as they
            // are, so it is not sent twice.
            if (frame.key && !has_configuration(frame.data))
                frame.data.prepend(configuration);
            bytes += frame.data.size();
            // A delta frame needs the pictures before it, and a loop over the frames comes back to
            // this first one.
            if (result.frames.empty() && !frame.key)
                return fail(u"the video does not start with a key frame"_s);
            // The sum includes the configuration put in front, and is checked before the frame is
            // stored.
            if (bytes > max_bytes)
                return fail(u"more than %1 bytes of video"_s.arg(max_bytes));
            result.frames.push_back(std::move(frame));
        }
        // The packet is used again for the next read, so its data is released first; the frame
        // holds its own copy.
        av_packet_unref(packet.get());
    }
    if (result.frames.empty())
        return fail(u"no video frames"_s);
    result.size = QSize(parameters.width, parameters.height);
    return result;
}

} // namespace vestra
