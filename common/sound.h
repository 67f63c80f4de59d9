#pragma once

#include <QString>

namespace vestra {

// Plays a WAV file by name without waiting: from the working folder, else
// from the site folder, else the one the suite ships. A missing file or a machine without an audio
// device plays nothing and is not an error.
void play_sound(const QString &file_name);

} // namespace vestra
