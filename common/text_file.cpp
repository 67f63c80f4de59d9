#include "common/text_file.h"

#include "common/atomic_save.h"
#include "common/big5_text.h"

#include <QFile>

namespace vestra {

std::optional<QString> read_text_file(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decode_cp950(file.readAll());
}

bool write_text_file(const QString &path, const QStringList &lines, QString *error)
{
    // An invalid converter gives no bytes: saving them would empty the file.
    if (!big5_available()) {
        if (error)
            *error = kBig5Missing;
        return false;
    }
    return save_atomically(path, encode_cp950(join_lines_crlf(lines)), error);
}

bool append_text_line(const QString &path, QStringView line)
{
    if (!big5_available())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = encode_cp950(line) + "\r\n";
    return file.write(bytes) == bytes.size();
}

} // namespace vestra
