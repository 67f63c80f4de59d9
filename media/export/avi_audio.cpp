/*
 * Writes a clip's sound into one stream of an output file, either copying AAC frames or decoding
 * and encoding them anew. add() chooses the way and sets up the stream, so it must run before the
 * file's header is written; write() then takes the packets in order, and finish() must come before
 * the trailer. Each packet's time is compared with the stream's length in samples, and the
 * difference becomes silence or left-out sound. When encoding, data runs from AudioDecoder through
 * the resampler and a FIFO to the encoder, and drain() writes what comes out.
 */
#include "media/export/avi_audio.h"

#include "media/decode/audio_codecs.h"
#include "media/decode/audio_decoder.h"
#include "media/decode/ffmpeg_util.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// Plain PCM, used when no encoder is named and the sound is not copied.
constexpr const char *kFallbackEncoder = "pcm_s16le";
// Sound may start this far from its recorded time before it is moved: stamps
// jitter, and copied sound moves only by whole frames.
constexpr qint64 kSoundSlackMs = 80;
constexpr int kSilenceChunk = 4096; // samples of silence queued at a time

// Only AAC is copied. An AVI reader times a chunk of compressed sound by the
// header's block alignment, which FFmpeg writes too small for AMR (a frame
// reads as several), and times G.729 by its bytes; and a gap in copied sound
// needs a frame of silence in the recording's own coding, which only AAC has
// an encoder here to make. Other codings are encoded.
constexpr int kAacFrameSamples = 1024;

// One AAC frame of silence at the rate and channels, made by FFmpeg's
// encoder: what a copied stream holds where the recording has no sound.
// Empty when the encoder cannot make one.
QByteArray encode_silent_aac_frame(int rate, int channels)
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec)
        return {};
    CodecContextPtr context(avcodec_alloc_context3(codec));
    context->sample_rate = rate;
    av_channel_layout_default(&context->ch_layout, channels);
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context->bit_rate = 16000 * channels;
    FramePtr frame(av_frame_alloc());
    PacketPtr packet(av_packet_alloc());
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return {};
    frame->nb_samples = context->frame_size;
    frame->format = context->sample_fmt;
    av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return {};
    av_samples_set_silence(frame->data, 0, frame->nb_samples, channels, AV_SAMPLE_FMT_FLTP);
    // The encoder holds frames back at first: silence goes in until one comes out.
    for (int sent = 0; sent < 4; ++sent) {
        frame->pts = qint64(sent) * frame->nb_samples;
        if (avcodec_send_frame(context.get(), frame.get()) < 0)
            return {};
        if (avcodec_receive_packet(context.get(), packet.get()) == 0)
            return QByteArray(reinterpret_cast<const char *>(packet->data), packet->size);
    }
    return {};
}

QByteArray silent_aac_frame(int rate, int channels)
{
    // The encoder reports its figures on the log when it closes; an export
    // is no place for them.
    const int log_level = av_log_get_level();
    // The level is global to the process, so the old one is put back right after the encoder has
    // closed.
    av_log_set_level(AV_LOG_QUIET);
    QByteArray frame = encode_silent_aac_frame(rate, channels);
    av_log_set_level(log_level);
    return frame;
}

// How far sound must move to start within the slack of its time in the file:
// samples of silence before it (more than 0) or of its own to leave out
// (less than 0), at rate, when the stream has position samples so far.
qint64 sound_correction(qint64 position, qint64 file_ms, int rate)
{
    // At 8000 Hz and 1000 ms the target is sample 8000 and the slack 640: a stream at 7000 gets
    // the full 1000 samples of silence, one at 7500 is left alone.
    const qint64 target = file_ms * rate / 1000;
    const qint64 slack = kSoundSlackMs * rate / 1000;
    const qint64 correction = target - position;
    return correction > slack || correction < -slack ? correction : 0;
}

// The recorded rate when the encoder takes it, else the nearest it takes.
int encoder_rate(const AVCodec *codec, int recorded)
{
    if (!codec->supported_samplerates)
        return recorded;
    int best = 0;
    for (const int *rate = codec->supported_samplerates; *rate; ++rate) {
        if (*rate == recorded)
            return recorded;
        // On a tie the rate listed first stays. With 22050 and 44100 on offer, 8000 becomes 22050.
        if (best == 0 || std::abs(*rate - recorded) < std::abs(best - recorded))
            best = *rate;
    }
    return best;
}

struct SwrFree
{
    void operator()(SwrContext *context) const { swr_free(&context); }
};
struct FifoFree
{
    void operator()(AVAudioFifo *fifo) const { av_audio_fifo_free(fifo); }
};

} // namespace

struct AviAudioTrack::Private
{
    // Not freed here, nor is the stream within it; both must outlive this track.
    AVFormatContext *output = nullptr;
    AVStream *stream = nullptr;
    QByteArray tag;
    // Copying
    bool copying = false;
    QByteArray silence; // a copied frame where the recording has none
    int copy_rate = 0;
    int copy_channels = 0;
    qint64 copied_frames = 0; // silent ones too
    // Encoding
    CodecContextPtr encoder;
    std::unique_ptr<AudioDecoder> decoder;
    std::unique_ptr<SwrContext, SwrFree> resampler;
    std::unique_ptr<AVAudioFifo, FifoFree> fifo;
    FramePtr frame{av_frame_alloc()};
    PacketPtr packet{av_packet_alloc()};
    // Samples handed to the encoder so far, which is also the time stamp of its next frame.
    qint64 samples = 0;

    bool add_copy(const PacketHeader &first);
    bool add_encoder(const QString &name, const PacketHeader &first, QString *error);
    int rate() const { return encoder ? encoder->sample_rate : copy_rate; }
    // Samples of the stream so far, silence included.
    qint64 position() const;
    bool write_out(AVPacket *out, QString *error);
    bool copy_chunk(QByteArrayView bytes, QString *error);
    bool copy(const ClipPacket &packet, qint64 correction, QString *error);
    bool encode(const ClipPacket &packet, qint64 correction, QString *error);
    bool add_silence(qint64 count, QString *error);
    bool resample_into_fifo(const QByteArray &pcm, int rate, int channels, QString *error);
    bool encode_fifo(bool last, QString *error);
    bool drain(QString *error);
};

// Sets the stream up for copying. A false result leaves the stream's parameters untouched, so
// add() can go on to add_encoder() with the same stream.
bool AviAudioTrack::Private::add_copy(const PacketHeader &first)
{
    const AVCodecID id = audio_codec_id(first.codec);
    const int rate = first.audio ? first.audio->rate : 0;
    const int channels = first.audio ? first.audio->channels : 0;
    if (id != AV_CODEC_ID_AAC || rate <= 0 || channels <= 0
        || avformat_query_codec(output->oformat, id, FF_COMPLIANCE_NORMAL) != 1)
        return false;
    // Made before anything is set on the stream: without a silent frame no gap could be filled,
    // and the sound is encoded instead.
    silence = silent_aac_frame(rate, channels);
    if (silence.isEmpty())
        return false;
    AVCodecParameters *parameters = stream->codecpar;
    parameters->codec_type = AVMEDIA_TYPE_AUDIO;
    parameters->codec_id = id;
    parameters->sample_rate = rate;
    av_channel_layout_default(&parameters->ch_layout, channels);
    parameters->frame_size = kAacFrameSamples;
    // copy() cuts ADTS headers off, so a player needs this configuration to read the raw frames.
    const QByteArray config = aac_config(rate, channels);
    parameters->extradata =
        static_cast<uint8_t *>(av_mallocz(config.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(parameters->extradata, config.constData(), size_t(config.size()));
    parameters->extradata_size = int(config.size());
    // One tick is one frame of 1024 samples, for instance 64 ms at 16000 Hz.
    stream->time_base = AVRational{parameters->frame_size, rate};
    copying = true;
    copy_rate = rate;
    copy_channels = channels;
    return true;
}

// Sets up the encoding chain except for the resampler, which waits until the first decoded sound
// shows its format.
bool AviAudioTrack::Private::add_encoder(const QString &name, const PacketHeader &first,
                                         QString *error)
{
    const AVCodec *codec = avcodec_find_encoder_by_name(name.toLatin1().constData());
    if (!codec || codec->type != AVMEDIA_TYPE_AUDIO) {
        *error = u"no audio encoder named "_s + name;
        return false;
    }
    decoder = std::make_unique<AudioDecoder>(first.codec);
    if (!decoder->is_open()) {
        *error = decoder->error();
        return false;
    }
    encoder.reset(avcodec_alloc_context3(codec));
    AVCodecContext *context = encoder.get();
    // A packet that states no format is taken as 8000 Hz mono, so that the encoder can still be
    // opened.
    const int recorded_rate = first.audio && first.audio->rate > 0 ? first.audio->rate : 8000;
    const int channels = first.audio && first.audio->channels > 0 ? first.audio->channels : 1;
    context->sample_rate = encoder_rate(codec, recorded_rate);
    av_channel_layout_default(&context->ch_layout, channels);
    // The codec's list ends with a layout of no channels. If the recording's layout is not in it,
    // the first one listed is used and the resampler mixes to it: mono becomes stereo for an
    // encoder that lists stereo alone.
    if (codec->ch_layouts && codec->ch_layouts[0].nb_channels > 0) {
        bool taken = false;
        for (const AVChannelLayout *layout = codec->ch_layouts; layout->nb_channels; ++layout)
            taken |= av_channel_layout_compare(layout, &context->ch_layout) == 0;
        if (!taken)
            av_channel_layout_copy(&context->ch_layout, &codec->ch_layouts[0]);
    }
    context->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    context->time_base = AVRational{1, context->sample_rate};
    context->bit_rate = 64000;
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int result = avcodec_open2(context, codec, nullptr);
    if (result < 0) {
        *error = u"cannot open the %1 encoder: %2"_s.arg(name, av_error_text(result));
        return false;
    }
    // Only after opening does the context hold the frame size and extradata that the stream must
    // describe.
    avcodec_parameters_from_context(stream->codecpar, context);
    stream->time_base = context->time_base;
    // One sample is just a start: the FIFO grows as it is written to.
    fifo.reset(av_audio_fifo_alloc(context->sample_fmt, context->ch_layout.nb_channels, 1));
    return fifo != nullptr;
}

std::unique_ptr<AviAudioTrack> AviAudioTrack::add(AVFormatContext *output,
                                                  const PacketHeader &first,
                                                  const QString &encoder_name, bool steady_format,
                                                  QString *error)
{
    auto d = std::make_unique<Private>();
    d->output = output;
    d->tag = first.codec;
    d->stream = avformat_new_stream(output, nullptr);
    if (!d->stream) {
        *error = u"out of memory for a stream"_s;
        return nullptr;
    }
    // Copying is tried only with no encoder named and a steady format; when add_copy() declines,
    // the fallback encoder steps in without an error.
    if (!encoder_name.isEmpty() || !steady_format || !d->add_copy(first)) {
        const QString name =
            encoder_name.isEmpty() ? QString::fromLatin1(kFallbackEncoder) : encoder_name;
        if (!d->add_encoder(name, first, error))
            return nullptr;
    }
    return std::unique_ptr<AviAudioTrack>(new AviAudioTrack(std::move(d)));
}

AviAudioTrack::AviAudioTrack(std::unique_ptr<Private> d)
    : d_(std::move(d))
{}

AviAudioTrack::~AviAudioTrack() = default;

bool AviAudioTrack::Private::write_out(AVPacket *out, QString *error)
{
    out->stream_index = stream->index;
    // av_write_frame() leaves the packet with the caller, so copy_chunk() and drain() clean up
    // after it whether or not it worked. Nothing is interleaved here: packets are passed on in the
    // order of the calls.
    const int result = av_write_frame(output, out);
    if (result < 0) {
        *error = u"cannot write the sound: "_s + av_error_text(result);
        return false;
    }
    return true;
}

qint64 AviAudioTrack::Private::position() const
{
    if (!encoder)
        return copied_frames * kAacFrameSamples;
    // Samples waiting in the FIFO count too, or silence would be added for sound already on its
    // way. With 8192 handed over and 300 waiting, the position is 8492.
    return samples + av_audio_fifo_size(fifo.get());
}

// One chunk of a copied frame.
bool AviAudioTrack::Private::copy_chunk(QByteArrayView bytes, QString *error)
{
    // The AVI writer sets the stream's time base when it writes the header: a frame a tick.
    const AVRational frame_time{kAacFrameSamples, copy_rate};
    // The packet only borrows the bytes, which must last through the write; the pointer is cleared
    // after it so that nothing later touches them.
    packet->data = reinterpret_cast<uint8_t *>(const_cast<char *>(bytes.data()));
    packet->size = int(bytes.size());
    packet->pts = packet->dts = av_rescale_q(copied_frames, frame_time, stream->time_base);
    packet->duration = av_rescale_q(1, frame_time, stream->time_base);
    packet->flags = AV_PKT_FLAG_KEY;
    const bool written = write_out(packet.get(), error);
    packet->data = nullptr;
    packet->size = 0;
    copied_frames += written;
    return written;
}

bool AviAudioTrack::Private::copy(const ClipPacket &clip_packet, qint64 correction, QString *error)
{
    const AudioLayout &layout = *clip_packet.header.audio;
    if (layout.rate != copy_rate || layout.channels != copy_channels) {
        // The file's header holds the format it began with.
        *error = u"the recorded sound changes to %1 Hz with %2 channels after the export began; "
                 "export it with an audio encoder"_s.arg(layout.rate)
                     .arg(layout.channels);
        return false;
    }
    // Only whole frames can be moved: a correction of 5000 samples is 4.88 frames and becomes 5
    // silent ones, while -5000 leaves out 5.
    const qint64 frames_moved = std::llround(double(correction) / kAacFrameSamples);
    for (qint64 gap = frames_moved; gap > 0; --gap) {
        if (!copy_chunk(silence, error))
            return false;
    }
    // What this packet is too short to leave out is not carried over; the next write() measures
    // the distance anew.
    qint64 left_out = -std::min<qint64>(frames_moved, 0);
    const QByteArrayView payload = clip_packet.payload();
    qsizetype at = 0;
    for (int size : layout.frame_sizes) {
        // Frames that the payload does not hold in full are left out.
        if (size <= 0 || at + size > payload.size())
            break;
        QByteArrayView frame_bytes = payload.sliced(at, size);
        at += size;
        if (left_out > 0) {
            --left_out;
            continue;
        }
        // An ADTS header would repeat what the stream's configuration says, so only the raw frame
        // behind it is written.
        frame_bytes = frame_bytes.sliced(adts_header_length(frame_bytes));
        if (!copy_chunk(frame_bytes, error))
            return false;
    }
    return true;
}

// Puts count samples at the encoder's rate straight into the FIFO, past the resampler, since they
// are made in the encoder's format. 10000 samples go in as 4096, 4096 and 1808.
bool AviAudioTrack::Private::add_silence(qint64 count, QString *error)
{
    while (count > 0) {
        const int chunk = int(std::min<qint64>(count, kSilenceChunk));
        if (av_samples_alloc(frame->data, frame->linesize, encoder->ch_layout.nb_channels, chunk,
                             encoder->sample_fmt, 0)
            < 0) {
            *error = u"out of memory for sound"_s;
            return false;
        }
        av_samples_set_silence(frame->data, 0, chunk, encoder->ch_layout.nb_channels,
                               encoder->sample_fmt);
        const bool stored =
            av_audio_fifo_write(fifo.get(), reinterpret_cast<void **>(frame->data), chunk) == chunk;
        // av_samples_alloc() puts the planes in one block, so freeing the first pointer frees them
        // all; the FIFO has its own copy by now.
        av_freep(&frame->data[0]);
        if (!stored) {
            *error = u"out of memory for sound"_s;
            return false;
        }
        // Encoding after each chunk keeps a long gap from piling up in the FIFO.
        if (!encode_fifo(false, error))
            return false;
        count -= chunk;
    }
    return true;
}

bool AviAudioTrack::Private::resample_into_fifo(const QByteArray &pcm, int rate, int channels,
                                                QString *error)
{
    // Built once for the whole track: AudioDecoder keeps one output format, so rate and channels
    // do not change between calls.
    if (!resampler) {
        SwrContext *made = nullptr;
        AVChannelLayout in_layout;
        av_channel_layout_default(&in_layout, channels);
        if (swr_alloc_set_opts2(&made, &encoder->ch_layout, encoder->sample_fmt,
                                encoder->sample_rate, &in_layout, AV_SAMPLE_FMT_S16, rate, 0,
                                nullptr)
                < 0
            || swr_init(made) < 0) {
            swr_free(&made);
            *error = u"cannot convert the sound for the encoder"_s;
            return false;
        }
        resampler.reset(made);
    }
    const int in_samples = int(pcm.size() / (2 * channels));
    // An upper bound that includes samples the resampler kept back; swr_convert() tells how many
    // really came.
    const int room = swr_get_out_samples(resampler.get(), in_samples);
    if (av_samples_alloc(frame->data, frame->linesize, encoder->ch_layout.nb_channels, room,
                         encoder->sample_fmt, 0)
        < 0) {
        *error = u"out of memory for sound"_s;
        return false;
    }
    const uint8_t *in[] = {reinterpret_cast<const uint8_t *>(pcm.constData())};
    const int converted = swr_convert(resampler.get(), frame->data, room, in, in_samples);
    const bool stored =
        converted >= 0
        && av_audio_fifo_write(fifo.get(), reinterpret_cast<void **>(frame->data), converted)
               == converted;
    av_freep(&frame->data[0]);
    if (!stored)
        *error = u"cannot convert the sound for the encoder"_s;
    return stored;
}

// Writes out packets until the encoder wants more input or, after finish() has sent the end, has
// none left.
bool AviAudioTrack::Private::drain(QString *error)
{
    while (avcodec_receive_packet(encoder.get(), packet.get()) == 0) {
        // The stream's time base may have changed when the header was written, so the stamps are
        // converted from the encoder's.
        av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
        const bool written = write_out(packet.get(), error);
        av_packet_unref(packet.get());
        if (!written)
            return false;
    }
    return true;
}

// Hands the encoder whole frames of its size; the last, shorter one at the end.
bool AviAudioTrack::Private::encode_fifo(bool last, QString *error)
{
    const bool any_size = encoder->frame_size <= 0
                          || (encoder->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    for (;;) {
        // With a fixed frame size of 1024 and 2500 samples held, two frames go out and 452 samples
        // wait; with last set, those go out as well.
        const int held = av_audio_fifo_size(fifo.get());
        const int wanted = any_size ? held : encoder->frame_size;
        if (held == 0 || (held < wanted && !last))
            return true;
        // A new frame each round, as the encoder may keep a reference to the one before.
        FramePtr out(av_frame_alloc());
        out->nb_samples = std::min(held, wanted);
        out->format = encoder->sample_fmt;
        out->sample_rate = encoder->sample_rate;
        av_channel_layout_copy(&out->ch_layout, &encoder->ch_layout);
        if (!any_size && !(encoder->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME))
            out->nb_samples = wanted; // the short last frame is filled with silence
        if (av_frame_get_buffer(out.get(), 0) < 0) {
            *error = u"out of memory for sound"_s;
            return false;
        }
        // Silence goes in first, so the part of a last frame that the FIFO cannot fill does not
        // hold stray memory.
        av_samples_set_silence(out->data, 0, out->nb_samples, out->ch_layout.nb_channels,
                               AVSampleFormat(out->format));
        av_audio_fifo_read(fifo.get(), reinterpret_cast<void **>(out->data),
                           std::min(held, out->nb_samples));
        out->pts = samples;
        samples += out->nb_samples;
        if (avcodec_send_frame(encoder.get(), out.get()) < 0) {
            *error = u"the audio encoder refused the sound"_s;
            return false;
        }
        if (!drain(error))
            return false;
    }
}

bool AviAudioTrack::Private::encode(const ClipPacket &clip_packet, qint64 correction,
                                    QString *error)
{
    QByteArray pcm = decoder->decode(clip_packet.header, clip_packet.payload());
    if (pcm.isEmpty())
        return true; // nothing decodable in this packet; the next one goes on
    // The gap lies ahead of this packet, so its silence goes in before the packet's own sound.
    if (correction > 0 && !add_silence(correction, error))
        return false;
    if (correction < 0) {
        // Sound ahead of its time leaves out as much of its own.
        const qint64 bytes_per_sample = 2 * qint64(decoder->channels());
        // The correction counts samples at the encoder's rate, but the PCM is at the decoder's:
        // -4410 at 44100 Hz is 800 samples at 8000 Hz, 1600 bytes in mono.
        const qint64 left_out = -correction * decoder->rate() / encoder->sample_rate;
        // No more than this packet holds is removed; the next packet's correction deals with the
        // rest.
        pcm.remove(0, qsizetype(std::min<qint64>(left_out * bytes_per_sample, pcm.size())));
        if (pcm.isEmpty())
            return true;
    }
    if (!resample_into_fifo(pcm, decoder->rate(), decoder->channels(), error))
        return false;
    return encode_fifo(false, error);
}

bool AviAudioTrack::write(const ClipPacket &packet, qint64 file_ms, QString *error)
{
    // Packets of another codec or without audio fields are passed over as a success, so the export
    // goes on.
    if (packet.header.codec != d_->tag || !packet.header.audio)
        return true;
    const qint64 correction = sound_correction(d_->position(), file_ms, d_->rate());
    return d_->encoder ? d_->encode(packet, correction, error)
                       : d_->copy(packet, correction, error);
}

bool AviAudioTrack::finish(QString *error)
{
    if (!d_->encoder)
        return true;
    // The short rest must go in before the null frame, after which the encoder takes no more
    // sound.
    if (!d_->encode_fifo(true, error))
        return false;
    avcodec_send_frame(d_->encoder.get(), nullptr);
    return d_->drain(error);
}

} // namespace vestra
