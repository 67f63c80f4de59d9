#pragma once

#include <QString>

namespace vestra {

// A door whose full-time folder holds recordings that the live-video control
// made from the video server simulator on loopback: three of them a few
// minutes apart, the second with an input and motion. The parameter file's
// path, in a temporary folder that lasts as long as the program; empty, or
// why it failed, in error.
QString player_sample_door(QString *error);

} // namespace vestra
