/*
 * Turns the recorded packets of a time window into one AVI file, copying the pictures when no
 * video encoder is named and otherwise decoding, scaling and encoding them. start() first probes
 * for a key frame, frame rate, picture size and sound, then opens the streams and writes the
 * header. Each step() pulls packets through next_read() and hands them to write(), which stamps
 * pictures and sound from one shared clock. finish() drains the encoders, writes the trailer and
 * renames the work file, so the final name appears only at the end. The first error is kept and
 * stops further steps.
 */
#include "media/export/avi_export.h"

#include "media/clip/clip_sequence.h"
#include "media/decode/ffmpeg_util.h"
#include "media/decode/video_codecs.h"
#include "media/decode/video_decoder.h"
#include "media/export/avi_audio.h"
#include "media/export/export_clock.h"
#include "media/export/sound_format_scan.h"

#include <QFile>
#include <QFileInfo>
#include <QSize>

extern "C" {
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <vector>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

constexpr int kRateProbePackets = 50; // frames looked at to find the frame rate
constexpr int kDefaultRate = 25;
constexpr int kMaxRate = 60;

// Whatever is not video is treated as sound by the callers; next_read() has already dropped
// packets of StreamKind::none.
bool is_video(const SequencedPacket &read)
{
    return read.packet.header.stream == StreamKind::video;
}

// The rate the frames were taken at: the middle one of the gaps between them,
// since a stamp in milliseconds jitters and recordings pause.
int estimate_rate(const std::deque<SequencedPacket> &packets)
{
    std::vector<qint64> gaps;
    std::optional<qint64> before;
    for (const SequencedPacket &read : packets) {
        if (!is_video(read))
            continue;
        // The first picture has no predecessor and gets a gap of 0, which the test below drops
        // along with equal stamps, stamps that go back and long pauses.
        const qint64 gap = before ? read.time_ms - *before : 0;
        before = read.time_ms;
        if (gap > 0 && gap <= ExportClock::longest_pause_ms)
            gaps.push_back(gap);
    }
    if (gaps.empty())
        return kDefaultRate;
    // Only the middle element needs its sorted place. Gaps of 33, 40, 41 and 40 ms put 40 at index
    // 2, which gives 25 frames a second.
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    const qint64 gap = gaps[gaps.size() / 2];
    // A gap of 33 ms gives 30.3 and so 30; one of 10 ms gives 100 and is cut to 60. The lower
    // bound keeps very long gaps from rounding to a rate of 0, by which later code would divide.
    return std::clamp(int(std::lround(1000.0 / double(gap))), 1, kMaxRate);
}

struct OutputFree
{
    // Freeing the context does not close the file opened with avio_open, so that is done first. It
    // also runs on the early failures where no file was opened yet and pb is null.
    void operator()(AVFormatContext *context) const
    {
        if (context->pb)
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
using OutputPtr = std::unique_ptr<AVFormatContext, OutputFree>;

} // namespace

struct AviExport::Private
{
    explicit Private(QStringList clips)
        : files(std::move(clips), local_standard_offset_s())
    {}

    qint64 from_ms = 0;
    qint64 to_ms = 0;
    QString encoder_name;
    QString audio_encoder_name;

    // Reading; only packets in the window, of the export's video coding or sound, are taken.
    ClipSequence files;
    // Once set it stays set, and next_read() then hands out only what is pending.
    bool past_window = false;
    QByteArray codec; // the video coding of the export; other codings are passed over
    std::deque<SequencedPacket> pending;
    std::optional<PacketHeader> first_audio; // among the packets read ahead
    bool sound_steady = true;                // the window's sound keeps first_audio's format

    // Writing
    QString out_path;
    QString work_path;
    OutputPtr output;
    AVStream *stream = nullptr;
    int rate = kDefaultRate;
    QSize size;
    std::unique_ptr<AviAudioTrack> audio;  // when the window has sound
    std::unique_ptr<VideoDecoder> decoder; // re-encoding only
    CodecContextPtr encoder;
    FramePtr picture{av_frame_alloc()};
    // Used for both ways of writing: it borrows recorded bytes when copying and receives the
    // encoder's output otherwise.
    PacketPtr packet{av_packet_alloc()};
    SwsContext *scaler = nullptr;

    // Timing: pictures and sound on one clock
    std::optional<ExportClock> clock;
    // Starting at -1 lets the first picture take number 0.
    qint64 last_pts = -1;
    // Progress, in bytes of the clips: reading a clip costs about the same for
    // every byte, and sizes are known without reading.
    qint64 total_bytes = 0;
    qint64 start_at = 0; // where the first frame begins
    qint64 written_to = 0;

    qint64 frames = 0;
    // Set only when the reading ran out, not when an export is stopped early; progress and
    // interrupted() depend on the difference.
    bool exhausted = false;
    bool finished = false;
    qint64 size_kb = 0;
    QString error;

    ~Private() { sws_freeContext(scaler); }

    std::optional<SequencedPacket> next_read();
    bool probe();
    bool open_output();
    bool open_encoder();
    qint64 next_pts(qint64 file_ms);
    bool write(const SequencedPacket &frame);
    bool encode(const AVFrame *frame);
    bool drain_encoder();
    bool write_packet(AVPacket *out);
    // Keeps the first reason, so that failures which follow from it do not hide it.
    void fail(const QString &why)
    {
        if (error.isEmpty())
            error = why;
    }
};

// Gives the packets read ahead by probe() before any new ones, which keeps the recorded order.
// Pending packets have passed the filters already and are not tested again.
std::optional<SequencedPacket> AviExport::Private::next_read()
{
    if (!pending.empty()) {
        SequencedPacket front = std::move(pending.front());
        pending.pop_front();
        return front;
    }
    while (!past_window) {
        std::optional<SequencedPacket> read = files.next();
        if (!read)
            break;
        const PacketHeader &header = read->packet.header;
        // While codec is still empty, as in the search for the first key frame, any video coding
        // passes.
        const bool other_video =
            header.stream == StreamKind::video && !codec.isEmpty() && header.codec != codec;
        if (header.stream == StreamKind::none || other_video)
            continue;
        if (read->time_ms < from_ms)
            continue;
        // Clips come in time order: nothing later belongs.
        past_window = read->time_ms > to_ms;
        // The packet that crosses the end of the window is dropped, and the loop ends with it.
        if (!past_window)
            return read;
    }
    return std::nullopt;
}

// Finds the first key frame, the coding, the rate, the picture size and
// whether there is sound; sound before the first key frame is left out.
bool AviExport::Private::probe()
{
    std::optional<SequencedPacket> first;
    while ((first = next_read())) {
        if (is_video(*first) && first->packet.header.key())
            break;
    }
    if (!first) {
        fail(u"no recorded video to export in the period"_s);
        return false;
    }
    // From here on next_read() passes over other video codings, so this must come before the
    // reading ahead.
    codec = first->packet.header.codec;
    // Read ahead for the rate; these frames are written first afterwards.
    std::deque<SequencedPacket> ahead;
    ahead.push_back(std::move(*first));
    // Counts pictures only, starting at 1 for the key frame. Sound in between is kept in ahead but
    // does not use up the probe.
    for (int video = 1; video < kRateProbePackets;) {
        std::optional<SequencedPacket> more = next_read();
        if (!more)
            break;
        video += is_video(*more);
        if (!is_video(*more) && !first_audio)
            first_audio = more->packet.header;
        ahead.push_back(std::move(*more));
    }
    rate = estimate_rate(ahead);
    // The integer division gives 40 ms at 25 frames a second and 33 ms at 30.
    clock.emplace(1000 / rate); // after a closed-up pause, one frame time
    pending = std::move(ahead);
    // A copy keeps the format the file's header gives it, so sound that
    // changes its format anywhere in the window cannot be copied.
    if (first_audio && audio_encoder_name.isEmpty())
        sound_steady = sound_format_steady(files.files(), from_ms, to_ms, *first_audio,
                                           local_standard_offset_s());

    VideoDecoder probe_decoder(codec);
    const SequencedPacket &key = pending.front();
    // A decoder may hold its first picture back until more input comes; the flush makes it give up
    // the key frame now. This decoder is for probing only, and write() uses a fresh one.
    if (probe_decoder.decode(key.packet.header, key.packet.payload()) == 0)
        probe_decoder.flush();
    const AVFrame *frame = probe_decoder.frame();
    if (!frame || frame->width <= 0 || frame->height <= 0) {
        fail(u"the first key frame does not decode: "_s + probe_decoder.error());
        return false;
    }
    size = QSize(frame->width, frame->height);

    total_bytes = files.total_bytes();
    // read_to lies behind the packet, so its size is taken off: a key frame of 300 bytes read up
    // to 1000 starts at 700. Clip data skipped before it then does not count as progress.
    start_at = key.read_to - key.packet.bytes.size();
    written_to = start_at;
    return true;
}

// Sets up the encoder, its reusable picture and the decoder that feeds it. Needs size, rate and
// codec from probe() and the stream from open_output(), and must run before the header is written.
// The bit rate for 640x480 at 25 frames a second comes to 960,000.
bool AviExport::Private::open_encoder()
{
    const AVCodec *codec_found = avcodec_find_encoder_by_name(encoder_name.toLatin1().constData());
    if (!codec_found || codec_found->type != AVMEDIA_TYPE_VIDEO) {
        fail(u"no video encoder named "_s + encoder_name);
        return false;
    }
    encoder.reset(avcodec_alloc_context3(codec_found));
    AVCodecContext *context = encoder.get();
    context->width = size.width();
    context->height = size.height();
    // One tick is one frame, so the numbers from next_pts() serve directly as picture stamps.
    context->time_base = AVRational{1, rate};
    context->framerate = AVRational{rate, 1};
    // The encoder's own first choice among the formats pictures convert to.
    context->pix_fmt = AV_PIX_FMT_NONE;
    for (const AVPixelFormat *format = codec_found->pix_fmts; format && *format != AV_PIX_FMT_NONE;
         ++format) {
        if (sws_isSupportedOutput(*format)) {
            context->pix_fmt = *format;
            break;
        }
    }
    if (context->pix_fmt == AV_PIX_FMT_NONE) {
        fail(u"the encoder takes no picture format we can give it: "_s + encoder_name);
        return false;
    }
    // About the bit rate of a camera stream of this size.
    context->bit_rate = qint64(size.width()) * size.height() * rate / 8;
    // At most one second of pictures between key frames, which bounds how far a player has to go
    // back when seeking.
    context->gop_size = rate;
    // Must be set before the encoder opens: it decides whether the codec headers go into the
    // stream's parameters or into the packets.
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int result = avcodec_open2(context, codec_found, nullptr);
    if (result < 0) {
        fail(u"cannot open the %1 encoder: %2"_s.arg(encoder_name, av_error_text(result)));
        return false;
    }
    picture->format = context->pix_fmt;
    picture->width = context->width;
    picture->height = context->height;
    if (av_frame_get_buffer(picture.get(), 0) < 0) {
        fail(u"out of memory for a picture"_s);
        return false;
    }
    decoder = std::make_unique<VideoDecoder>(codec);
    if (!decoder->is_open()) {
        fail(decoder->error());
        return false;
    }
    // Taken after opening, because only then are the codec headers filled in that the file's
    // header may need.
    avcodec_parameters_from_context(stream->codecpar, context);
    return true;
}

// Both streams must be complete before the header is written. The file itself is opened only after
// the encoders, so a wrong encoder name fails before anything is created on disk. start() cleans
// up after a failure.
bool AviExport::Private::open_output()
{
    AVFormatContext *context = nullptr;
    const QByteArray file_name = QFile::encodeName(work_path);
    if (avformat_alloc_output_context2(&context, nullptr, "avi", file_name.constData()) < 0) {
        fail(u"no AVI writer in this FFmpeg"_s);
        return false;
    }
    // Owned from here on, so every later return frees it.
    output.reset(context);
    stream = avformat_new_stream(context, nullptr);
    if (!stream) {
        fail(u"out of memory for a stream"_s);
        return false;
    }
    stream->time_base = AVRational{1, rate};
    stream->avg_frame_rate = AVRational{rate, 1};
    if (encoder_name.isEmpty()) {
        AVCodecParameters *parameters = stream->codecpar;
        parameters->codec_type = AVMEDIA_TYPE_VIDEO;
        parameters->codec_id = video_codec_id(codec);
        parameters->width = size.width();
        parameters->height = size.height();
        parameters->format = codec == "jpeg" ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    } else if (!open_encoder()) {
        return false;
    }
    if (first_audio) {
        QString why;
        audio = AviAudioTrack::add(context, *first_audio, audio_encoder_name, sound_steady, &why);
        if (!audio) {
            fail(why);
            return false;
        }
    }
    int result = avio_open(&context->pb, file_name.constData(), AVIO_FLAG_WRITE);
    if (result < 0) {
        fail(u"cannot write %1: %2"_s.arg(work_path, av_error_text(result)));
        return false;
    }
    result = avformat_write_header(context, nullptr);
    if (result < 0) {
        fail(u"cannot start the AVI file: "_s + av_error_text(result));
        return false;
    }
    return true;
}

// Turns a time into a frame number that is strictly greater than the last, as the writer and
// encoders need. At 25 frames a second, times 0, 38, 45 and 120 ms give 0, 1, 2 and 3: 45 ms also
// rounds to 1 and is moved on. Each call uses up a number, so call it once per picture.
qint64 AviExport::Private::next_pts(qint64 file_ms)
{
    const qint64 pts = std::llround(double(file_ms) * rate / 1000.0);
    last_pts = std::max(pts, last_pts + 1);
    return last_pts;
}

bool AviExport::Private::write_packet(AVPacket *out)
{
    out->stream_index = stream->index;
    // Writes in the order of the calls without interleaving, and leaves the packet's data with the
    // caller.
    const int result = av_write_frame(output.get(), out);
    if (result < 0) {
        fail(u"cannot write %1: %2"_s.arg(work_path, av_error_text(result)));
        return false;
    }
    return true;
}

// One picture may yield no packet or several, so this takes packets until the encoder has none
// ready. That also serves finish(), where the encoder gives out everything it held back.
bool AviExport::Private::drain_encoder()
{
    while (avcodec_receive_packet(encoder.get(), packet.get()) == 0) {
        av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
        const bool written = write_packet(packet.get());
        av_packet_unref(packet.get());
        if (!written)
            return false;
    }
    return true;
}

bool AviExport::Private::encode(const AVFrame *frame)
{
    // The encoder may still refer to the buffer of an earlier picture; this gives a new one in
    // that case instead of drawing over it.
    if (av_frame_make_writable(picture.get()) < 0)
        return false;
    bool source_full = false;
    bool target_full = false;
    const AVPixelFormat source = plain_pixel_format(AVPixelFormat(frame->format), &source_full);
    const AVPixelFormat target = plain_pixel_format(AVPixelFormat(picture->format), &target_full);
    SwsContext *before = scaler;
    // Reuses the scaler while the formats and sizes stay the same. Pictures that change size
    // during the recording are scaled to the size of the first key frame, which the file's header
    // holds.
    scaler = sws_getCachedContext(scaler, frame->width, frame->height, source, picture->width,
                                  picture->height, target, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) {
        fail(u"cannot convert the pictures for the encoder"_s);
        return false;
    }
    if (scaler != before) {
        // Tells the scaler whether each side uses the full or the limited range of values; a
        // mix-up would show as washed-out or too dark pictures. Brightness 0 and 1 << 16, which is
        // 1.0 in fixed point, leave the picture otherwise unchanged.
        const int *coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
        sws_setColorspaceDetails(scaler, coefficients, source_full, coefficients, target_full, 0,
                                 1 << 16, 1 << 16);
    }
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, picture->data,
              picture->linesize);
    if (avcodec_send_frame(encoder.get(), picture.get()) < 0) {
        fail(u"the encoder refused a picture"_s);
        return false;
    }
    return drain_encoder();
}

bool AviExport::Private::write(const SequencedPacket &frame)
{
    // Asked for sound and pictures alike, in reading order, so both are placed on the same time
    // line. Sound is passed over when there is no audio track.
    const qint64 file_ms = clock->file_ms(frame.time_ms);
    if (!is_video(frame)) {
        QString why;
        if (audio && !audio->write(frame.packet, file_ms, &why)) {
            fail(why);
            return false;
        }
        return true;
    }
    const qint64 pts = next_pts(file_ms);
    written_to = frame.read_to;
    const QByteArrayView payload = frame.packet.payload();
    if (!encoder) {
        // The packet only borrows the recorded bytes, which belong to frame; the pointer is
        // cleared after writing so that it does not outlive them.
        packet->data = reinterpret_cast<uint8_t *>(const_cast<char *>(payload.data()));
        packet->size = int(payload.size());
        // The AVI writer may have chosen another time base when it wrote the header.
        packet->pts = packet->dts = av_rescale_q(pts, AVRational{1, rate}, stream->time_base);
        packet->duration = av_rescale_q(1, AVRational{1, rate}, stream->time_base);
        packet->flags = frame.packet.header.key() ? AV_PKT_FLAG_KEY : 0;
        const bool written = write_packet(packet.get());
        packet->data = nullptr;
        packet->size = 0;
        frames += written;
        return written;
    }
    if (decoder->decode(frame.packet.header, payload) == 0)
        return true; // nothing to show for this packet; the next one moves on
    // The number was taken before decoding, so a packet without a picture leaves a gap in the
    // stamps and later pictures keep their time.
    picture->pts = pts;
    if (!encode(decoder->frame()))
        return false;
    ++frames;
    return true;
}

AviExport::AviExport(QStringList clips, qint64 from_ms, qint64 to_ms, QString video_encoder,
                     QString audio_encoder)
    : d_(std::make_unique<Private>(std::move(clips)))
{
    d_->audio_encoder_name = std::move(audio_encoder);
    d_->from_ms = from_ms;
    d_->to_ms = to_ms;
    d_->encoder_name = std::move(video_encoder);
}

// An export that is dropped midway is still closed properly, leaving a file with what was written
// so far.
AviExport::~AviExport()
{
    if (d_->output && !d_->finished)
        finish();
}

// Writes to a .part file beside the target, which finish() renames. On failure the output is
// released first, closing the file, and then the partial file is removed.
bool AviExport::start(const QString &out_path)
{
    d_->out_path = out_path;
    d_->work_path = out_path + u".part"_s;
    if (d_->files.files().isEmpty()) {
        d_->fail(u"no recorded video to export in the period"_s);
        return false;
    }
    if (d_->probe() && d_->open_output())
        return true;
    d_->output.reset();
    QFile::remove(d_->work_path);
    return false;
}

// Handles up to max_packets pictures, with the sound between them not counted. False means either
// the end of the window or a failure, which error() tells apart; finish() is due after the end.
bool AviExport::step(int max_packets)
{
    if (!d_->output || d_->finished || !d_->error.isEmpty())
        return false;
    for (int i = 0; i < max_packets;) {
        std::optional<SequencedPacket> read = d_->next_read();
        if (!read) {
            d_->exhausted = true;
            return false;
        }
        if (!d_->write(*read))
            return false;
        i += is_video(*read);
    }
    return true;
}

// May be called before the window is used up, and then closes a shorter file. It works once:
// finished is set at the start, so neither a second call nor the destructor repeats it.
bool AviExport::finish()
{
    if (!d_->output || d_->finished)
        return false;
    d_->finished = true;
    if (d_->encoder) {
        // A null picture tells the encoder that no more will come, so that it releases the packets
        // it still holds. This has to precede the trailer.
        avcodec_send_frame(d_->encoder.get(), nullptr);
        d_->drain_encoder();
    }
    QString why;
    if (d_->audio && !d_->audio->finish(&why))
        d_->fail(why);
    const int result = av_write_trailer(d_->output.get());
    // Closes the file before it is renamed and measured, so that buffered bytes are on record.
    d_->output.reset();
    if (result < 0) {
        d_->fail(u"cannot finish %1: %2"_s.arg(d_->work_path, av_error_text(result)));
        return false;
    }
    std::error_code failed;
    std::filesystem::rename(QFile::encodeName(d_->work_path).toStdString(),
                            QFile::encodeName(d_->out_path).toStdString(), failed);
    if (failed) {
        d_->fail(u"cannot name the file %1: %2"_s.arg(d_->out_path,
                                                      QString::fromStdString(failed.message())));
        return false;
    }
    // Rounds up: 1024 bytes are 1 KB and 1025 bytes are 2.
    d_->size_kb = (QFileInfo(d_->out_path).size() + 1023) / 1024;
    return true;
}

// With 1000 bytes in all, a start at 200 and 600 reached, 400 of 800 bytes give 500. The value
// stops at 999 until the reading has run out, so 1000 is not shown early.
int AviExport::progress_per_mille() const
{
    if (d_->exhausted)
        return 1000;
    const qint64 span = d_->total_bytes - d_->start_at;
    if (span <= 0)
        return 0;
    return int(std::clamp<qint64>((d_->written_to - d_->start_at) * 1000 / span, 0, 999));
}

qint64 AviExport::frames() const
{
    return d_->frames;
}

int AviExport::frame_rate() const
{
    return d_->rate;
}

// True only after finish(), when it came before the reading reached the end of the window, be it
// by choice or through a failure.
bool AviExport::interrupted() const
{
    return d_->finished && !d_->exhausted;
}

qint64 AviExport::size_kb() const
{
    return d_->size_kb;
}

const QString &AviExport::error() const
{
    return d_->error;
}

} // namespace vestra
