#pragma once

#include <QByteArray>
#include <QString>

#include "media/clip/clip_reader.h"

#include <optional>

namespace vestra {

// Reads a clip as it arrives over the network: the stream must open with a
// "dbhd" box, whose header and the data box header are kept as they are;
// then whole packets are handed out one by one as their bytes come in.
class ClipStreamReader
{
public:
    // A peer cannot make us buffer without bound: a larger packet breaks the stream.
    static constexpr qint64 max_packet_length = 16 * 1024 * 1024;

    // Adds received bytes; false once the stream is broken (see error()).
    bool feed(QByteArrayView bytes);
    // The next whole packet, if one has arrived. An invalid packet breaks the
    // stream; an audio packet that states a rate or channels its codec cannot
    // have is passed over and counted.
    std::optional<ClipPacket> next_packet();
    qint64 refused_packets() const { return refused_; }

    bool has_header() const { return header_.has_value(); }
    const ClipHeader &header() const { return *header_; }
    // Header box and data box header exactly as received.
    const QByteArray &header_bytes() const { return header_bytes_; }
    bool failed() const { return !error_.isEmpty(); }
    const QString &error() const { return error_; }

private:
    bool take_header();
    std::optional<ClipPacket> take_packet();
    qsizetype available() const { return buffer_.size() - consumed_; }
    void fail(const QString &why);

    QByteArray buffer_;
    qsizetype consumed_ = 0;
    qint64 stream_offset_ = 0; // of the next packet, counted after the header
    std::optional<ClipHeader> header_;
    QByteArray header_bytes_;
    QString error_;
    qint64 refused_ = 0;
};

} // namespace vestra
