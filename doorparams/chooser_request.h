#pragma once

#include <QString>

namespace vestra {

// What a program asks of the parameter-file and folder chooser, and what the
// chooser answers. It outlives each showing of the window.
struct ChooserRequest
{
    QString title;
    // Asked: "4" a folder, "5" an existing file only, anything else a file.
    // Answered: "0" new file named, "1" existing file chosen, "3" cancelled;
    // empty after folder mode.
    QString mode;
    QString path;
    QString folder;
};

namespace chooser_mode {
inline const QString folder = QStringLiteral("4");
inline const QString existing_file = QStringLiteral("5");
inline const QString new_file_named = QStringLiteral("0");
inline const QString existing_file_chosen = QStringLiteral("1");
inline const QString cancelled = QStringLiteral("3");
} // namespace chooser_mode

} // namespace vestra
