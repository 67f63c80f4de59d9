/*
 * Moves door parameters between a text file and a DoorParameters by position alone: the n-th value
 * belongs to the slot numbered n, counted from 0 in both directions.
 */
#include "doorparams/para_file.h"

#include "common/text_file.h"
#include "common/value_reader.h"

namespace vestra {

bool para_read(const QString &path, DoorParameters &params, int count)
{
    const std::optional<QString> text = read_text_file(path);
    if (!text)
        return false;
    ValueReader reader(*text);
    // A count above kDoorSlotCount is cut down to it, so the cast below stays within the slots.
    for (int slot = 0; slot < std::min(count, kDoorSlotCount); ++slot) {
        std::optional<FieldValue> value = reader.next();
        if (!value)
            return false;
        params.set(static_cast<DoorSlot>(slot), std::move(*value));
    }
    return true;
}

bool para_write(const QString &path, const DoorParameters &params, QString *error)
{
    QStringList lines;
    lines.reserve(kDoorSlotCount);
    for (int slot = 0; slot < kDoorSlotCount; ++slot)
        lines.append(params.value(static_cast<DoorSlot>(slot)).to_token());
    return write_text_file(path, lines, error);
}

} // namespace vestra
