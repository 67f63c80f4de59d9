/*
 * The answer starts as yes and only a differing rate or channel count turns it to no. Files that
 * cannot be opened and sound of another coding have no say in it.
 */
#include "media/export/sound_format_scan.h"

#include "media/clip/clip_reader.h"

namespace vestra {

bool sound_format_steady(const QStringList &files, qint64 from_ms, qint64 to_ms,
                         const PacketHeader &first, qint64 zone_offset_s)
{
    // Without sound in first there is nothing to compare with, and first.audio could not be read
    // below.
    if (!first.audio)
        return true;
    for (const QString &path : files) {
        ClipReader reader;
        if (!reader.open_recorded(path, zone_offset_s))
            continue;
        while (const auto header = reader.next_header()) {
            const qint64 time_ms = reader.time_ms(*header);
            // Files come in time order, and the export ends at the first packet past the window.
            if (time_ms > to_ms && header->stream != StreamKind::none)
                return true;
            // With first at 8000 Hz, a packet of its coding at 16000 Hz ends the scan.
            if (time_ms < from_ms || header->codec != first.codec || !header->audio)
                continue;
            if (header->audio->rate != first.audio->rate
                || header->audio->channels != first.audio->channels)
                return false;
        }
    }
    return true;
}

} // namespace vestra
