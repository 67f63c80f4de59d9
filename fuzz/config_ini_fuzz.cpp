#include "ipsetter/codec/config_ini.h"

#include <cstddef>
#include <cstdint>

// A config.ini as a device serves it, through both rewrites.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    vestra::WlanSettings settings;
    settings.encryption = size % 2 == 1;
    const QByteArray wireless = vestra::rewrite_config_wireless(bytes, settings, true);
    if (!wireless.isEmpty() && !wireless.endsWith("\r\n"))
        __builtin_trap(); // every written line is ended
    const QByteArray boot = vestra::rewrite_config_boot(bytes);
    // A tag is 14 bytes or more and adds at most four ("\r\nNO"): the file
    // can only grow by a fraction of itself.
    if (boot.size() > bytes.size() + bytes.size() / 2 + 4)
        __builtin_trap();
    return 0;
}
