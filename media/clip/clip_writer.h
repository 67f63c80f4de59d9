#pragma once

#include <QIODevice>

#include "media/clip/clip_format.h"

namespace vestra {

// Writes a clip to a file or a socket: the header first, then packets.
class ClipWriter
{
public:
    explicit ClipWriter(QIODevice *device)
        : device_(device)
    {}

    // Header box and data box header.
    bool write_header(const ClipHeader &header) { return write_bytes(encode_clip_header(header)); }
    // Packets built from their fields, or taken over as received.
    bool write_packet(const PacketHeader &header, QByteArrayView payload)
    {
        return write_bytes(encode_packet(header, payload));
    }
    bool write_bytes(QByteArrayView bytes)
    {
        return device_->write(bytes.data(), bytes.size()) == bytes.size();
    }

private:
    QIODevice *device_;
};

} // namespace vestra
