#include "fuzz/fuzz_file.h"
#include "media/playback/playback_ctrl.h"
#include "media/present/silent_audio_output.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

// Clips come from disks and from other recorders: playing any bytes through
// the decoders must end, having shown at most one picture a packet.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "playback_clip_fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    const QString path = write_fuzz_file(data, size, QStringLiteral("fuzz.hgd"));
    vestra::PlaybackCtrl ctrl(std::make_unique<vestra::SilentAudioOutput>());
    ctrl.set_view_size(QSize(64, 48));
    ctrl.PlaybackSpeed(vestra::eFreeGo);
    if (ctrl.PlayFileName(path) != vestra::playback_result::ok
        || ctrl.Playback() != vestra::playback_result::ok)
        return 0;
    // Each tick takes at least one packet, and no packet is shorter than 20 bytes.
    const std::size_t most_ticks = size / 20 + 2;
    std::size_t ticks = 0;
    while (ctrl.playing() && ticks <= most_ticks) {
        ctrl.tick();
        ++ticks;
    }
    if (ctrl.playing() || std::size_t(ctrl.pictures_shown()) > size / 20)
        __builtin_trap();
    ctrl.PlayFileName(QString());
    return 0;
}
