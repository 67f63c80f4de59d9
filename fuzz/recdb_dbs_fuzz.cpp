#include "media/recdb/location_list.h"

#include <cstddef>
#include <cstdint>

// "vndp.dbs" comes from whatever disk the operator points the player at.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const auto names = vestra::parse_location_list(bytes)) {
        // A list that reads must write back to the very same bytes.
        if (vestra::encode_location_list(*names) != bytes)
            __builtin_trap();
    }
    return 0;
}
