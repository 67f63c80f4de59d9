/*
 * Builds one door parameter file for tests: it starts from the new-file defaults, sets the
 * location, a loopback video address and the reader station over them, and returns the path it
 * wrote to.
 */
#include "tests/station/parameter_files.h"

#include "common/paths.h"
#include "doorparams/para_file.h"

namespace vestra::testing {

QString write_door_file(const QString &folder, const QString &name, const QString &location,
                        const QString &reader_station)
{
    DoorParameters params = DoorParameters::new_file_defaults();
    params.set_text(DoorSlot::location, location);
    params.set_text(DoorSlot::video_ip, QStringLiteral("127.0.0.1"));
    params.set_text(DoorSlot::reader_station, reader_station);
    const QString path = join_path(to_native(folder), name);
    para_write(path, params);
    return path;
}

} // namespace vestra::testing
