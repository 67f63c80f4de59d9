#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <optional>
#include <vector>

namespace vestra {

// Byte layout of a clip: a header box ("dbhd"), the 8-byte header of the data
// box ("data"), then packets to the end of the file. Integers are big-endian.
// Everything here is a pure function over bytes; files and sockets live elsewhere.

inline constexpr qsizetype clip_header_prefix_size = 17; // header box up to N
inline constexpr qsizetype data_box_header_size = 8;
inline constexpr qsizetype packet_base_size = 20;  // fixed part of a packet header
inline constexpr qsizetype packet_probe_size = 40; // what a scan reads of each packet
inline constexpr int motion_window_count = 3;
inline constexpr int digital_input_count = 4;

enum class StreamKind { none, video, audio };
enum class ClipKind { none, video, audio, av };

const char *clip_kind_name(ClipKind kind);

// The stream a codec tag belongs to; none for a tag outside the known set.
StreamKind codec_stream(QByteArrayView tag);

struct AudioDefaults
{
    int rate = 0;
    int channels = 0;
};
// Sample rate and channels a codec has when a packet does not say; aac has none.
AudioDefaults codec_audio_defaults(QByteArrayView tag);
// AAC's sampling frequencies, in the order of their index in a stream's config.
inline constexpr int aac_sample_rates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                           22050, 16000, 12000, 11025, 8000,  7350};

// Whether the codec can carry audio at this rate and channel count. Packets
// state both themselves, so anything else is refused before it sizes a buffer.
bool codec_audio_format_allowed(QByteArrayView tag, int rate, int channels);

struct ClipHeader
{
    int layout = 0; // 1 = one stream, 2 = video and audio, else none
    int di_mask = 1;
    int description_length = 0; // N
    QByteArray description;     // filled only by the writer and the stream reader

    qint64 first_packet_offset() const { return description_length + 25; }
};

// Reads the first 17 bytes of a clip; nothing when fewer are given.
std::optional<ClipHeader> parse_clip_header(QByteArrayView bytes);

// Header box and data box header ready to be written before the packets.
QByteArray encode_clip_header(const ClipHeader &header);

struct MotionWindow
{
    bool triggered = false;
    int level = 0;                // 7 bits
    std::array<int, 4> area = {}; // 10 bits each
    friend bool operator==(const MotionWindow &, const MotionWindow &) = default;
};

struct AudioLayout
{
    std::vector<int> frame_sizes;
    int rate = 0;
    int channels = 0;
    bool explicit_format = false; // rate and channels were stored, not defaults
    friend bool operator==(const AudioLayout &, const AudioLayout &) = default;
};

struct PacketHeader
{
    quint32 size = 0; // packet length - 4
    QByteArray codec; // the four bytes as stored
    StreamKind stream = StreamKind::none;
    int frame_type = 0; // 0 = key frame; jpeg frames are key frames whatever it says
    int di_levels = 0;  // bit k = input k + 1
    bool audio_di_valid = false;
    bool local_stamp = false; // false: the stamp is UTC
    int decoder_bits = 0;     // byte 10 bits 6-7, handed to decoders untouched
    quint32 stamp = 0;        // seconds since 1970
    int milliseconds = 0;
    int extension_words = 0; // H
    std::optional<AudioLayout> audio;
    std::array<std::optional<MotionWindow>, motion_window_count> motion;
    bool video_flag = false; // the bit after the motion windows

    qint64 total_length() const { return qint64(size) + 4; }
    qint64 payload_offset() const { return packet_base_size + 4 * qint64(extension_words); }
    qint64 payload_length() const { return qint64(size) + 4 - payload_offset(); }
    bool key() const { return frame_type == 0 || codec == "jpeg"; }
    bool valid() const { return size != 0 && stream != StreamKind::none && payload_length() >= 0; }
    // Packet time in local milliseconds: UTC stamps move by the zone's standard offset.
    qint64 time_ms(qint64 zone_offset_s) const;
    friend bool operator==(const PacketHeader &, const PacketHeader &) = default;
};

// Interprets a packet header from the packet's first bytes. The extension is
// read as far as bytes reach; a scan hands over only the first 40 bytes.
// Nothing when fewer than 20 bytes are given.
std::optional<PacketHeader> parse_packet_header(QByteArrayView bytes);

// A whole packet; size and H are computed from the fields and the payload.
// The header's stamp and milliseconds are written as they are.
QByteArray encode_packet(const PacketHeader &header, QByteArrayView payload);

// The local zone's standard offset from UTC in seconds, daylight saving left out.
qint64 local_standard_offset_s();

} // namespace vestra
