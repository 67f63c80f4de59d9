/*
 * Converts clip headers and packets between bytes and structs in both directions, with numbers
 * stored big-endian. The codec tag leads the way: its entry in the codecs table gives the stream
 * kind, which decides whether a packet's extension holds an audio layout or motion bits. The
 * parsers return nothing when the fixed part is too short, while an extension cut short just
 * leaves the fields it did not reach as they were. The encoders work out the sizes they write from
 * the data itself, not from the size fields of the header passed in.
 */
#include "media/clip/clip_format.h"

#include <QDateTime>
#include <QTimeZone>

#include "common/clock.h"

#include <algorithm>

namespace vestra {
namespace {

struct CodecInfo
{
    const char *tag;
    StreamKind stream;
    AudioDefaults defaults;
};

// Tags are exactly four characters and case matters, so "aac " carries its trailing space. An
// entry with {} leaves AudioDefaults at its own initial values.
constexpr CodecInfo codecs[] = {
    {"mp4v", StreamKind::video, {}},        {"h263", StreamKind::video, {}},
    {"jpeg", StreamKind::video, {}},        {"7221", StreamKind::audio, {16000, 1}},
    {"729A", StreamKind::audio, {8000, 1}}, {"GAMR", StreamKind::audio, {8000, 1}},
    {"SAMR", StreamKind::audio, {8000, 1}}, {"aac ", StreamKind::audio, {}},
};

const CodecInfo *find_codec(QByteArrayView tag)
{
    for (const auto &codec : codecs) {
        // The length is given as 4, so a tag that is shorter or longer never matches.
        if (tag == QByteArrayView(codec.tag, 4))
            return &codec;
    }
    return nullptr;
}

// Takes the most significant byte first: 0x01 0x2C with width 2 gives 300. It checks no bounds, so
// the caller must know that offset + width lies inside the bytes.
quint32 read_be(QByteArrayView bytes, qsizetype offset, int width)
{
    quint32 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | quint8(bytes[offset + i]);
    return value;
}

// Writes the highest of the wanted bytes first: 300 with width 2 becomes 0x01 0x2C. Bits above the
// width are dropped.
void append_be(QByteArray &out, quint32 value, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// Reads a bit string from the most significant bit of the first byte on.
class BitReader
{
public:
    explicit BitReader(QByteArrayView bytes)
        : bytes_(bytes)
    {}
    // take() does not test for the end, so has() must be asked first for the same number of bits.
    bool has(int count) const { return position_ + count <= bytes_.size() * 8; }
    int take(int count)
    {
        int value = 0;
        for (int i = 0; i < count; ++i, ++position_) {
            // Bit 10, for example, is in byte 10 / 8 = 1, shifted down by 7 - 2 = 5.
            const int bit = (quint8(bytes_[position_ / 8]) >> (7 - position_ % 8)) & 1;
            value = (value << 1) | bit;
        }
        return value;
    }

private:
    QByteArrayView bytes_;
    qsizetype position_ = 0;
};

class BitWriter
{
public:
    void put(int value, int count)
    {
        for (int i = count - 1; i >= 0; --i, ++position_) {
            // A zero byte is added at every eighth bit, so only the ones need to be set and the
            // unused end of the last byte stays 0.
            if (position_ % 8 == 0)
                bytes_.append('\0');
            if ((value >> i) & 1)
                bytes_[position_ / 8] =
                    char(quint8(bytes_[position_ / 8]) | (0x80 >> (position_ % 8)));
        }
    }
    QByteArray bytes() const { return bytes_; }

private:
    QByteArray bytes_;
    qsizetype position_ = 0;
};

constexpr int motion_area_bits = 10;

// Each window starts with a presence bit. A 0 takes up that bit alone, while a 1 is followed by 8
// + 4 * 10 = 48 bits: the trigger, a 7-bit level and the area values.
void parse_motion(QByteArrayView extension, PacketHeader &header)
{
    BitReader bits(extension);
    for (auto &window : header.motion) {
        if (!bits.has(1))
            return;
        if (bits.take(1) == 0)
            continue;
        if (!bits.has(8 + 4 * motion_area_bits))
            return;
        // Filled only after the length test, so a window that is cut off stays unset while the
        // complete ones before it are kept.
        MotionWindow parsed;
        parsed.triggered = bits.take(1) != 0;
        parsed.level = bits.take(7);
        for (auto &value : parsed.area)
            value = bits.take(motion_area_bits);
        window = parsed;
    }
    if (bits.has(1))
        header.video_flag = bits.take(1) != 0;
}

void parse_audio(QByteArrayView extension, PacketHeader &header)
{
    // Four bytes are always needed: the flags, the count and the first size of two bytes.
    if (extension.size() < 4)
        return;
    const quint8 flags = quint8(extension[0]);
    const bool same_size = flags & 0x80;
    const bool has_format = flags & 0x40;
    const int count = quint8(extension[1]);
    AudioLayout layout;
    // The first size is stored even when the count is 0.
    const int first = int(read_be(extension, 2, 2));
    // Further sizes are stored only when they differ. Three unequal frames take 4 + 2 * 2 = 8
    // bytes, and an explicit format adds 4 more.
    qsizetype at = 4;
    if (count > 0) {
        layout.frame_sizes.push_back(first);
        for (int i = 1; i < count; ++i) {
            if (same_size) {
                layout.frame_sizes.push_back(first);
                continue;
            }
            // Leaving early drops the whole layout: header.audio is set only at the end, so it
            // never holds half a list.
            if (at + 2 > extension.size())
                return;
            layout.frame_sizes.push_back(int(read_be(extension, at, 2)));
            at += 2;
        }
    }
    if (has_format) {
        if (at + 4 > extension.size())
            return;
        layout.rate = int(read_be(extension, at, 3));
        layout.channels = quint8(extension[at + 3]);
        layout.explicit_format = true;
    } else {
        const AudioDefaults defaults = codec_audio_defaults(header.codec);
        layout.rate = defaults.rate;
        layout.channels = defaults.channels;
    }
    header.audio = std::move(layout);
}

QByteArray encode_audio(const AudioLayout &layout)
{
    const auto &sizes = layout.frame_sizes;
    // An empty list does not count as equal sizes, so its flag stays clear. A single frame does,
    // and the loop for further sizes is skipped.
    const bool same_size = !sizes.empty() && std::all_of(sizes.begin(), sizes.end(), [&](int size) {
        return size == sizes.front();
    });
    QByteArray out;
    out.append(char((same_size ? 0x80 : 0) | (layout.explicit_format ? 0x40 : 0)));
    out.append(char(sizes.size()));
    append_be(out, sizes.empty() ? 0 : quint32(sizes.front()), 2);
    if (!same_size) {
        for (std::size_t i = 1; i < sizes.size(); ++i)
            append_be(out, quint32(sizes[i]), 2);
    }
    if (layout.explicit_format) {
        append_be(out, quint32(layout.rate), 3);
        out.append(char(layout.channels));
    }
    return out;
}

QByteArray encode_motion(const PacketHeader &header)
{
    BitWriter bits;
    for (const auto &window : header.motion) {
        bits.put(window ? 1 : 0, 1);
        if (!window)
            continue;
        bits.put(window->triggered ? 1 : 0, 1);
        bits.put(window->level, 7);
        for (int value : window->area)
            bits.put(value, motion_area_bits);
    }
    // Written even when no window is present, so the result has at least one byte. The order must
    // match parse_motion.
    bits.put(header.video_flag ? 1 : 0, 1);
    return bits.bytes();
}

} // namespace

const char *clip_kind_name(ClipKind kind)
{
    switch (kind) {
    case ClipKind::video:
        return "video";
    case ClipKind::audio:
        return "audio";
    case ClipKind::av:
        return "av";
    case ClipKind::none:
        break;
    }
    return "none";
}

// An unknown tag gives StreamKind::none.
StreamKind codec_stream(QByteArrayView tag)
{
    const CodecInfo *codec = find_codec(tag);
    return codec ? codec->stream : StreamKind::none;
}

AudioDefaults codec_audio_defaults(QByteArrayView tag)
{
    const CodecInfo *codec = find_codec(tag);
    return codec ? codec->defaults : AudioDefaults{};
}

bool codec_audio_format_allowed(QByteArrayView tag, int rate, int channels)
{
    // G.722.1 is mono at 16 kHz (32 kHz for its wide-band annex); G.729 and
    // AMR narrow-band are mono at 8 kHz; AAC takes its own rate table and up
    // to eight channels.
    if (tag == "7221")
        return (rate == 16000 || rate == 32000) && channels == 1;
    if (tag == "729A" || tag == "GAMR" || tag == "SAMR")
        return rate == 8000 && channels == 1;
    if (tag == "aac ")
        return std::find(std::begin(aac_sample_rates), std::end(aac_sample_rates), rate)
                   != std::end(aac_sample_rates)
               && channels >= 1 && channels <= 8;
    // Video tags and unknown ones end here, as they have no audio format to allow.
    return false;
}

std::optional<ClipHeader> parse_clip_header(QByteArrayView bytes)
{
    if (bytes.size() < clip_header_prefix_size)
        return std::nullopt;
    const quint8 flags = quint8(bytes[12]);
    const quint8 low = quint8(bytes[13]);
    ClipHeader header;
    header.layout = (flags >> 3) & 0x0f;
    // The mask counts only if bit 2 is set. Its four bits span two bytes: flags 0x16 and low 0x40
    // give layout 2 and mask (2 << 2) | 1 = 9.
    if (flags & 0x04)
        header.di_mask = ((flags & 0x03) << 2) | (low >> 6);
    // Only the length is read here; the description's text is left to the caller.
    header.description_length = quint8(bytes[16]);
    return header;
}

QByteArray encode_clip_header(const ClipHeader &header)
{
    // The length field has one byte, so the text is cut to 255 bytes before any size is worked out
    // from it.
    const QByteArray description = header.description.left(255);
    QByteArray out;
    // The box size leaves out its own four bytes: tag 4, zeros 4, flags 2, zeros 2 and length 1
    // make 13. A description of 5 bytes gives 18.
    append_be(out, quint32(13 + description.size()), 4);
    out.append("dbhd", 4);
    append_be(out, 0, 4);
    // Bit 2 is always set, so a written mask is read back even if it is 0. Layout 2 and mask 9
    // give 0x16, then 0x40.
    out.append(char(0x04 | ((header.layout & 0x0f) << 3) | ((header.di_mask >> 2) & 0x03)));
    out.append(char((header.di_mask & 0x03) << 6));
    append_be(out, 0, 2);
    out.append(char(description.size()));
    out.append(description);
    // The reader takes the data box's extent from the file, so its size stays 0.
    append_be(out, 0, 4);
    out.append("data", 4);
    return out;
}

qint64 PacketHeader::time_ms(qint64 zone_offset_s) const
{
    // A stamp already in local time gets no offset. The sum is made in 64 bits: stamp 100 with an
    // offset of 3600 and 250 ms gives 3700250.
    const qint64 seconds = qint64(stamp) + (local_stamp ? 0 : zone_offset_s);
    return seconds * 1000 + milliseconds;
}

std::optional<PacketHeader> parse_packet_header(QByteArrayView bytes)
{
    if (bytes.size() < packet_base_size)
        return std::nullopt;
    PacketHeader header;
    header.size = read_be(bytes, 0, 4);
    header.codec = bytes.sliced(4, 4).toByteArray();
    header.stream = codec_stream(header.codec);
    // Two 4-bit values share the byte: 0x25 is frame type 2 with levels 5.
    const quint8 type_levels = quint8(bytes[8]);
    header.frame_type = type_levels >> 4;
    header.di_levels = type_levels & 0x0f;
    const quint8 flags = quint8(bytes[10]);
    header.audio_di_valid = flags & 0x10;
    header.local_stamp = flags & 0x20;
    header.decoder_bits = flags >> 6;
    header.stamp = read_be(bytes, 13, 4);
    header.milliseconds = int(read_be(bytes, 17, 2));
    header.extension_words = quint8(bytes[19]);
    // A header that fails valid() is still returned, with its extension unread, so the caller has
    // to test valid() as well as the optional.
    if (!header.valid())
        return header;
    // The extension ends at the nearest of the bytes at hand, the payload's start and the packet's
    // end, so a buffer with only the front of a packet can be parsed too.
    const qsizetype extension_end =
        std::min<qsizetype>({bytes.size(), header.payload_offset(), header.total_length()});
    const QByteArrayView extension =
        bytes.sliced(packet_base_size, extension_end - packet_base_size);
    if (header.stream == StreamKind::audio)
        parse_audio(extension, header);
    else
        parse_motion(extension, header);
    return header;
}

QByteArray encode_packet(const PacketHeader &header, QByteArrayView payload)
{
    const StreamKind stream = codec_stream(header.codec);
    // An audio packet without a layout, or one with an unknown codec, gets an empty extension.
    QByteArray extension = stream == StreamKind::audio && header.audio ? encode_audio(*header.audio)
                           : stream == StreamKind::video               ? encode_motion(header)
                                                                       : QByteArray();
    // The header stores the extension's length in words of four bytes, so 10 bytes are filled up
    // to 12 and written as 3.
    while (extension.size() % 4 != 0)
        extension.append('\0');
    QByteArray out;
    out.reserve(packet_base_size + extension.size() + payload.size());
    // The size does not count its own four bytes, hence the - 4.
    append_be(out, quint32(packet_base_size - 4 + extension.size() + payload.size()), 4);
    // Fills or cuts the tag to exactly four bytes, so the fields after it keep their offsets.
    out.append(header.codec.leftJustified(4, ' ', true));
    out.append(char(((header.frame_type & 0x0f) << 4) | (header.di_levels & 0x0f)));
    out.append('\0');
    out.append(char((header.audio_di_valid ? 0x10 : 0) | (header.local_stamp ? 0x20 : 0)
                    | ((header.decoder_bits & 0x03) << 6)));
    append_be(out, 0, 2);
    append_be(out, header.stamp, 4);
    append_be(out, quint32(header.milliseconds), 2);
    out.append(char(extension.size() / 4));
    out.append(extension);
    out.append(payload);
    return out;
}

// Gives the system zone's offset in seconds, the unit time_ms takes. Being the standard offset, it
// leaves out daylight saving even while that is in force.
qint64 local_standard_offset_s()
{
    return QTimeZone::systemTimeZone().standardTimeOffset(current_time());
}

} // namespace vestra
