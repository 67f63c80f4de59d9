#pragma once

#include "doorparams/door_parameters.h"

#include <QString>

namespace vestra {

// Reads the first count values (36, 35 or 26) of a door parameter file into
// params. False when the file cannot be opened or ends before count values;
// the slots read before that keep their new values, the others what they
// held. What the user is told is the caller's business.
bool para_read(const QString &path, DoorParameters &params, int count = kDoorSlotCount);

// Creates or replaces the file atomically with all 36 values, one per line.
bool para_write(const QString &path, const DoorParameters &params, QString *error = nullptr);

} // namespace vestra
