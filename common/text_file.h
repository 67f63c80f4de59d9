#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vestra {

// Whole Big5 text file, decoded; nothing when it cannot be opened.
std::optional<QString> read_text_file(const QString &path);

// Writes the lines in Big5 with CR LF, replacing the file atomically.
bool write_text_file(const QString &path, const QStringList &lines, QString *error = nullptr);

// Opens, appends one Big5 line with CR LF, and closes, so that a crash loses
// at most the line being written and another reader always sees whole lines.
bool append_text_line(const QString &path, QStringView line);

} // namespace vestra
