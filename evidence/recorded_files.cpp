/*
 * Finds a location's recordings for an evidence window and gives the same window as export bounds.
 * Each step of the lookup needs the result of the one before, so the first failure ends it, with
 * why handed to every step.
 */
#include "evidence/recorded_files.h"

#include "common/paths.h"
#include "media/recdb/period_files.h"

namespace vestra {

std::optional<QStringList> recorded_files_in_window(const QString &fulltime_folder,
                                                    const QString &location,
                                                    const EvidenceWindow &window, QString *why)
{
    const auto database = RecordingDatabase::open(from_native(fulltime_folder), false, why);
    if (!database)
        return std::nullopt;
    const auto opened = database->open_location(location, why, RecordingDatabase::WorkArea::leave);
    if (!opened)
        return std::nullopt;
    const Period period{std::uint32_t(window.from().toSecsSinceEpoch()),
                        std::uint32_t(window.to().toSecsSinceEpoch())};
    const auto files = files_in_period(*opened, period, why);
    if (!files)
        return std::nullopt;
    QStringList paths;
    for (const PeriodFile &file : *files)
        paths.append(file.path);
    return paths;
}

qint64 export_from_ms(const EvidenceWindow &window)
{
    return window.from().toMSecsSinceEpoch();
}

qint64 export_to_ms(const EvidenceWindow &window)
{
    // A window ending at 5000 ms gives 5999, which covers its last second to the end.
    return window.to().toMSecsSinceEpoch() + 999;
}

} // namespace vestra
