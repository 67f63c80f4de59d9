#include "doorparams/door_list.h"

#include "common/big5_text.h"
#include "common/text_file.h"
#include "common/value_reader.h"

namespace vestra {

std::optional<QStringList> read_door_list(const QString &path)
{
    const std::optional<QString> text = read_text_file(path);
    if (!text)
        return std::nullopt;
    QStringList paths;
    ValueReader reader(*text);
    while (std::optional<FieldValue> value = reader.next()) {
        // An empty line and an empty "" hold no path alike.
        if (!value->to_text().isEmpty())
            paths.append(value->to_text());
    }
    return paths;
}

bool write_door_list(const QString &path, const QStringList &parameter_files, QString *error)
{
    // Written, such a character would become "?" and the path another file's.
    if (const QString outside = characters_outside_cp950(parameter_files.join(QString()));
        !outside.isEmpty()) {
        if (error)
            *error = QString::fromUtf16(kNotInBig5) + outside;
        return false;
    }
    QStringList lines;
    lines.reserve(parameter_files.size());
    for (const QString &file : parameter_files)
        lines.append(FieldValue::text(file).to_token());
    return write_text_file(path, lines, error);
}

} // namespace vestra
