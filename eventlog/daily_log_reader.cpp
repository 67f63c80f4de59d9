/*
 * Cuts the bytes of a daily log into records by drawing values from one reader, four at a time,
 * until it runs out.
 */
#include "eventlog/daily_log_reader.h"

#include "common/big5_text.h"
#include "common/paths.h"
#include "common/value_reader.h"

#include <QFile>

#include <array>

namespace vestra {

std::vector<DailyLogRecord> parse_daily_log(const QByteArray &bytes)
{
    std::vector<DailyLogRecord> records;
    ValueReader reader(decode_cp950(bytes));
    for (;;) {
        std::array<QString, 4> fields;
        for (QString &field : fields) {
            std::optional<FieldValue> value = reader.next();
            if (!value)
                return records;
            field = value->to_text();
        }
        records.push_back({std::move(fields[0]),
                           {std::move(fields[1]), std::move(fields[2]), std::move(fields[3])}});
    }
}

std::optional<std::vector<DailyLogRecord>> read_daily_log(const QString &path)
{
    // A file that does not open gives nullopt, which a caller can tell from one that opened
    // without holding a full record, an empty vector.
    QFile file(from_native(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parse_daily_log(file.readAll());
}

} // namespace vestra
