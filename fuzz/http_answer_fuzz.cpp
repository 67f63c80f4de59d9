#include "media/live/http_answer.h"

#include <cstddef>
#include <cstdint>

// A video server's answer to a still picture or output request; the server is not ours.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const bool closed : {false, true}) {
        const auto answer = vestra::parse_http_answer(bytes, closed);
        if (answer && (answer->body.size() >= bytes.size() || answer->status < 100))
            __builtin_trap();
    }
    return 0;
}
