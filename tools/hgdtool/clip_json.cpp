/*
 * Renders clip and packet details as JSON by joining text, without building a document first. An
 * object under construction is kept as unfinished text, and each chained call adds one pair, so
 * the order of the calls is the order of the keys. Nested arrays and objects are rendered to text
 * first and then put in as ready values.
 */
#include "tools/hgdtool/clip_json.h"

namespace vestra {
namespace {

// Appends "key": value pairs in the order given; values are numbers,
// booleans, the known codec tags or arrays of those, so need no escaping.
class JsonObject
{
public:
    // Other integer types need a cast to qint64 at the call, since a plain int converts equally
    // well to qint64 and bool and the call would be ambiguous. Text has a method under another
    // name because a string literal passed here would quietly turn into a bool.
    JsonObject &add(const char *key, qint64 value) { return raw(key, QByteArray::number(value)); }
    JsonObject &add(const char *key, bool value) { return raw(key, value ? "true" : "false"); }
    JsonObject &add_text(const char *key, const QByteArray &value)
    {
        return raw(key, '"' + value + '"');
    }
    // The value must already be valid JSON, as it goes in unchanged. The first pair also writes
    // the opening brace, so text() needs at least one pair before it.
    JsonObject &raw(const char *key, const QByteArray &value)
    {
        text_ += (text_.isEmpty() ? "{\"" : ", \"") + QByteArray(key) + "\": " + value;
        return *this;
    }
    // Closes the brace on a copy, so the object itself can still take more pairs.
    QByteArray text() const { return text_ + '}'; }

private:
    QByteArray text_;
};

// A length above 1 means that something follows the bracket, so a comma is due. This relies on
// format never returning empty text. An empty list gives [].
template <typename List, typename Format> QByteArray json_array(const List &items, Format format)
{
    QByteArray out = "[";
    for (const auto &item : items)
        out += (out.size() > 1 ? ", " : "") + format(item);
    return out + ']';
}

// Absent windows are skipped, so a place in the array is not a window's number: if only the first
// and third are present, the third becomes the second entry.
QByteArray motion_json(const PacketHeader &header)
{
    std::vector<MotionWindow> present;
    for (const auto &window : header.motion) {
        if (window)
            present.push_back(*window);
    }
    return json_array(present, [](const MotionWindow &window) {
        return JsonObject()
            .add("triggered", window.triggered)
            .add("level", qint64(window.level))
            .raw("area", json_array(window.area, [](int v) { return QByteArray::number(v); }))
            .text();
    });
}

} // namespace

QByteArray clip_info_json(const ClipReader &reader, const ClipScan &scan)
{
    return JsonObject()
        .add("layout", qint64(reader.header().layout))
        .add("di_mask", qint64(reader.header().di_mask))
        .add_text("kind", clip_kind_name(reader.kind()))
        .add("first_packet", reader.header().first_packet_offset())
        .add("packets", scan.packets)
        .add("start_ms", scan.start_ms)
        .add("end_ms", scan.end_ms)
        .raw("seek_points",
             json_array(scan.seek_points,
                        [](const SeekPoint &point) { return QByteArray::number(point.time_ms); }))
        .text();
}

QByteArray packet_json(const ClipPacket &packet, qint64 time_ms)
{
    const PacketHeader &header = packet.header;
    JsonObject json;
    json.add("offset", packet.offset)
        .add("size", qint64(header.size))
        .add_text("codec", header.codec)
        .add("key", header.key())
        .add("di", qint64(header.di_levels))
        .add("time_ms", time_ms)
        .add("payload_offset", header.payload_offset())
        .add("payload_len", header.payload_length());
    // An audio packet without audio details matches neither branch, and its object ends with
    // payload_len.
    if (header.stream == StreamKind::audio && header.audio) {
        json.raw("frames", json_array(header.audio->frame_sizes,
                                      [](int size) { return QByteArray::number(size); }))
            .add("rate", qint64(header.audio->rate))
            .add("channels", qint64(header.audio->channels));
    } else if (header.stream == StreamKind::video) {
        json.raw("motion", motion_json(header));
    }
    return json.text();
}

} // namespace vestra
