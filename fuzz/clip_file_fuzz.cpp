#include "media/clip/clip_reader.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <vector>

// Clips come from disks and from other recorders; the reader must survive any bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.hgd"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    vestra::ClipReader reader;
    if (!reader.open(path, 0))
        return 0;
    const vestra::ClipScan scan = reader.scan();
    std::vector<vestra::PacketHeader> headers;
    while (auto packet = reader.next_packet()) {
        if (packet->payload().size() != packet->header.payload_length())
            __builtin_trap();
        headers.push_back(packet->header);
    }
    // The scan and the packet reader agree on where the clip ends.
    if (qint64(headers.size()) != scan.packets)
        __builtin_trap();
    // Reading headers alone gives the headers of the whole packets.
    reader.seek(reader.header().first_packet_offset());
    std::size_t read = 0;
    while (auto header = reader.next_header()) {
        if (read >= headers.size() || !(*header == headers[read]))
            __builtin_trap();
        ++read;
    }
    if (read != headers.size())
        __builtin_trap();
    return 0;
}
