/*
 * Converts a record id to and from its 11 stored bytes, and to and from the file name and folder
 * built from its fields. Name and folder use the same padded pieces, which lets the path reader
 * parse them, build both again and compare. A changed width or base would give other names for the
 * same id, so files already stored would no longer be found.
 */
#include "media/recdb/record_id.h"

#include "media/recdb/control_file.h"

#include <QStringList>

#include <algorithm>

namespace vestra {
namespace {

// The width is a minimum: 0x1a becomes "01a" at three digits, while a longer number keeps all its
// digits.
QString hex(unsigned value, int min_digits)
{
    return QString::number(value, 16).rightJustified(min_digits, u'0');
}

QString dec(unsigned value, int digits)
{
    return QString::number(value).rightJustified(digits, u'0');
}

} // namespace

// The caller must make sure that 11 bytes are there from offset on. Field order and widths have to
// match append_record_id.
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

std::optional<RecordId> record_id_from_path(const QString &location, const QString &relative_path)
{
    const QStringList parts = relative_path.split(u'/');
    // The third part may exceed four characters, because e is padded to two hex digits but not
    // cut.
    if (parts.size() != 4 || parts[0].size() != 4 || parts[1].size() != 6 || parts[2].size() < 4
        || !parts[3].endsWith(u".hgd"))
        return std::nullopt;
    bool ok[6] = {};
    RecordId id;
    id.a = parts[0].toUShort(&ok[0], 16);
    id.b = parts[1].left(4).toUShort(&ok[1], 10);
    id.c = static_cast<std::uint8_t>(parts[1].mid(4).toUShort(&ok[2], 10));
    id.d = static_cast<std::uint8_t>(parts[2].left(2).toUShort(&ok[3], 10));
    id.e = parts[2].mid(2).toUShort(&ok[4], 16);
    const QString name = parts[3].chopped(4);
    // With g still 0 the name ends in "000", so cutting three characters leaves what stands before
    // g: for Gate, 1, 2008, 5, 1 and 9 that is Gate00012008050109, and a remaining "01a" reads as
    // 26.
    const QString before_g = recording_name(location, id).chopped(3);
    id.g = name.mid(before_g.size()).toUShort(&ok[5], 16);
    // Reading back must give the same names, or the path is not one of ours.
    if (std::find(std::begin(ok), std::end(ok), false) != std::end(ok)
        || recording_name(location, id) != name
        || recording_folder(id) != relative_path.section(u'/', 0, 2))
        return std::nullopt;
    return id;
}

} // namespace vestra
