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
    // Unbuffered, so a failed write is seen here and not lost in the close.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const qint64 before = file.size();
    const QByteArray bytes = encode_cp950(line) + "\r\n";
    if (file.write(bytes) == bytes.size())
        return true;
    // A full disk may take part of the line: the file keeps its whole lines only.
    file.resize(before);
    return false;
}

} // namespace vestra
