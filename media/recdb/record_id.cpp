#include "media/recdb/record_id.h"

#include "media/recdb/control_file.h"

namespace vestra {
namespace {

QString hex(unsigned value, int min_digits)
{
    return QString::number(value, 16).rightJustified(min_digits, u'0');
}

QString dec(unsigned value, int digits)
{
    return QString::number(value).rightJustified(digits, u'0');
}

} // namespace

RecordId read_record_id(const QByteArray &bytes, qsizetype offset)
{
    RecordId id;
    id.kind = static_cast<std::uint8_t>(bytes[offset]);
    id.a = read_u16(bytes, offset + 1);
    id.b = read_u16(bytes, offset + 3);
    id.c = static_cast<std::uint8_t>(bytes[offset + 5]);
    id.d = static_cast<std::uint8_t>(bytes[offset + 6]);
    id.e = read_u16(bytes, offset + 7);
    id.g = read_u16(bytes, offset + 9);
    return id;
}

void append_record_id(QByteArray &bytes, const RecordId &id)
{
    bytes.append(static_cast<char>(id.kind));
    append_u16(bytes, id.a);
    append_u16(bytes, id.b);
    bytes.append(static_cast<char>(id.c));
    bytes.append(static_cast<char>(id.d));
    append_u16(bytes, id.e);
    append_u16(bytes, id.g);
}

QString recording_name(const QString &location, const RecordId &id)
{
    return location + hex(id.a, 4) + dec(id.b, 4) + dec(id.c, 2) + dec(id.d, 2) + hex(id.e, 2)
           + hex(id.g, 3);
}

std::optional<QString> recording_folder(const RecordId &id)
{
    if (id.kind != RecordId::kTreeRecording)
        return std::nullopt;
    return hex(id.a, 4) + u'/' + dec(id.b, 4) + dec(id.c, 2) + u'/' + dec(id.d, 2) + hex(id.e, 2);
}

} // namespace vestra
