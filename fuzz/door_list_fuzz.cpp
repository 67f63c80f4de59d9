#include "common/big5_text.h"
#include "doorparams/door_list.h"
#include "fuzz/fuzz_file.h"

#include <cstddef>
#include <cstdint>

// The door list decides which doors the station watches: whatever it holds,
// the list saved from it must read back as the same doors in the same order.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = write_fuzz_file(data, size, QStringLiteral("Device_Data.ze0"));
    const std::optional<QStringList> doors = vestra::read_door_list(path);
    if (!doors)
        __builtin_trap(); // the file is there, so it must read
    QStringList expected;
    for (QString door : *doors) {
        door.remove(u'"').remove(u'\r').remove(u'\n');
        if (!door.isEmpty())
            expected.append(door);
    }
    const QString saved = path + QStringLiteral(".saved");
    const bool big5 = vestra::characters_outside_cp950(doors->join(QString())).isEmpty();
    if (vestra::write_door_list(saved, *doors) != big5)
        __builtin_trap(); // refused exactly when a path cannot be written as it is
    if (!big5)
        return 0;
    if (vestra::read_door_list(saved) != expected)
        __builtin_trap();
    return 0;
}
