#pragma once

#include "eventlog/log_line.h"

#include <QString>

namespace vestra {

enum class LogResult {
    written,
    missing_folder, // the caller tells the user kMissingLogFolder
    write_failed,   // a file could not be opened or written
};

// "該路徑不存在，無法紀錄"
extern const QString kMissingLogFolder;

// Appends the event to the daily and then the monthly log in folder, both
// stamped with one reading of the clock. Each file is opened, appended and
// closed within the call, so other programs may read them at any time.
// Nothing is written when the folder is missing.
LogResult log_event(const QString &card_no, const QString &second, const QString &third,
                    const QString &folder);

} // namespace vestra
