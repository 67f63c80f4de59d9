#include "station/link/controller_report.h"
#include "station/link/frame.h"
#include "station/link/frame_assembler.h"

#include <cstddef>
#include <cstdint>

// Bytes from a controller, cut into reads as the first byte says, through the
// frame assembler and the report decoder.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t chunk = data[0] % 32 + 1;
    vestra::FrameAssembler assembler;
    std::size_t taken = 0;
    for (std::size_t pos = 1; pos < size; pos += chunk) {
        const std::size_t n = pos + chunk <= size ? chunk : size - pos;
        assembler.feed(
            QByteArray(reinterpret_cast<const char *>(data + pos), static_cast<qsizetype>(n)));
        while (const auto frame = assembler.next_frame()) {
            const auto length = static_cast<std::uint8_t>(frame->at(1));
            if (frame->size() < vestra::kMinFrameSize || frame->size() != length + 2
                || static_cast<std::uint8_t>(frame->at(0)) != vestra::kFrameStart
                || !vestra::frame_valid(*frame))
                __builtin_trap(); // only whole, checked frames may come out
            taken += static_cast<std::size_t>(frame->size());
            (void)vestra::decode_report(*frame);
        }
        // Bytes are kept only for one frame still missing its tail.
        if (assembler.pending() >= vestra::kMaxFrameSize)
            __builtin_trap();
    }
    if (taken > size)
        __builtin_trap();
    return 0;
}
