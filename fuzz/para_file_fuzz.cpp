#include "common/big5_text.h"
#include "doorparams/para_file.h"
#include "fuzz/fuzz_file.h"

#include <cstddef>
#include <cstdint>

namespace {

// Every program that saves a door refuses first what Big5 cannot hold.
bool savable(const vestra::DoorParameters &door)
{
    for (int slot = 0; slot < vestra::kDoorSlotCount; ++slot)
        if (!vestra::characters_outside_cp950(door.text(static_cast<vestra::DoorSlot>(slot)))
                 .isEmpty())
            return false;
    return true;
}

// What a value becomes once written: texts lose quotes and line breaks.
vestra::FieldValue as_written(const vestra::FieldValue &value)
{
    if (value.kind() != vestra::FieldValue::Kind::text)
        return value;
    QString text = value.to_text();
    text.remove(u'"').remove(u'\r').remove(u'\n');
    return vestra::FieldValue::text(text);
}

} // namespace

// Parameter files are edited by hand and copied between sites. Whatever a
// file holds, what the editor saves of it must read back as it was saved,
// or a door would open with settings nobody chose.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = write_fuzz_file(data, size, QStringLiteral("door.zel"));
    vestra::DoorParameters read;
    if (!vestra::para_read(path, read) || !savable(read))
        return 0;
    const QString saved = path + QStringLiteral(".saved");
    if (!vestra::para_write(saved, read))
        __builtin_trap();
    vestra::DoorParameters reread;
    if (!vestra::para_read(saved, reread))
        __builtin_trap();
    for (int slot = 0; slot < vestra::kDoorSlotCount; ++slot) {
        const auto door_slot = static_cast<vestra::DoorSlot>(slot);
        if (reread.value(door_slot) != as_written(read.value(door_slot)))
            __builtin_trap();
    }
    return 0;
}
