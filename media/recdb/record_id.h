#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace vestra {

// The 11-byte identifier of a recording: it names the four files of the
// recording and says where in the location's tree they lie. Our recorder
// fills A with the segment number, B to E with the year, month, day and hour
// of the first packet and G with its second within that hour.
struct RecordId
{
    std::uint8_t kind = kTreeRecording;
    std::uint16_t a = 0;
    std::uint16_t b = 0;
    std::uint8_t c = 0;
    std::uint8_t d = 0;
    std::uint16_t e = 0;
    std::uint16_t g = 0;

    static constexpr std::uint8_t kTreeRecording = 15;
    static constexpr qsizetype kSize = 11;

    friend bool operator==(const RecordId &, const RecordId &) = default;
};

RecordId read_record_id(const QByteArray &bytes, qsizetype offset);
void append_record_id(QByteArray &bytes, const RecordId &id);

// The name shared by the four files, without extension.
QString recording_name(const QString &location, const RecordId &id);
// The folder below the location folder, parts joined with '/'; nothing for
// identifiers that do not place a recording in the tree.
std::optional<QString> recording_folder(const RecordId &id);

// The identifier of a recorded clip from its path below the location folder
// ("0001/200805/0109/Gate00012008050109 01a.hgd" without the space); nothing
// for a path that is not where our layout would put a recording of that name.
std::optional<RecordId> record_id_from_path(const QString &location, const QString &relative_path);

inline constexpr const char *kRecordedExtensions[] = {"hgd", "bmk", "dia", "des"};

} // namespace vestra
