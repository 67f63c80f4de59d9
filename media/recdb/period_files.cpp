/*
 * Walks a location's segments in order and picks the clips whose span touches the asked period;
 * one unreadable segment abandons the whole answer.
 */
#include "media/recdb/period_files.h"

namespace vestra {

std::optional<QList<PeriodFile>> files_in_period(const RecordingLocation &location, Period asked,
                                                 QString *error)
{
    QList<PeriodFile> files;
    for (int segment = 0; segment < location.segments().size(); ++segment) {
        const std::optional<QList<DssEntry>> entries = location.entries(segment, error);
        if (!entries)
            return std::nullopt;
        for (const DssEntry &entry : *entries) {
            const std::optional<EntrySpan> span = entry_span(entry);
            // Ends count as inside: with 100 to 200 asked, a clip ending at 100 is kept, one
            // ending at 99 passed over.
            if (!span || span->period.end < asked.start || span->period.start > asked.end)
                continue;
            const QString path = location.recorded_file(entry.id);
            if (!path.isEmpty())
                files.append(PeriodFile{path, span->period});
        }
    }
    return files;
}

} // namespace vestra
