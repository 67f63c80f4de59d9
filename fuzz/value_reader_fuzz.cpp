#include "common/big5_text.h"
#include "common/value_reader.h"

#include <cstddef>
#include <cstdint>

// Parameter files, the door list and the card file all come through here.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    vestra::ValueReader reader(vestra::decode_cp950(bytes));
    qsizetype count = 0;
    while (auto value = reader.next()) {
        (void)value->to_number();
        (void)value->to_bool();
        if (++count > static_cast<qsizetype>(size) + 1)
            __builtin_trap(); // every value consumes input; more means a loop
    }
    return 0;
}
