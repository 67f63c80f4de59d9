#pragma once

#include "media/recdb/segment_index.h"
#include "media/recdb/segment_records.h"
#include "media/recdb/time_intervals.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vestra {

// Reads a segment's chain: from its first file, following each file's next
// number, as many files as the record counts. Nothing, with the reason in
// error, when a file is missing or damaged.
std::optional<QList<ChainFile>> read_chain(const QString &location_folder, const QString &location,
                                           const SegmentRecord &record, QString *error);

class RecordingLocation;

// An open recording database: its folder and its list of locations.
class RecordingDatabase
{
public:
    // Refuses a path that is too long, a missing list (unless create is set,
    // which then makes an empty database) and a damaged list.
    static std::optional<RecordingDatabase> open(const QString &path, bool create, QString *error);

    const QString &folder() const { return folder_; }
    QStringList locations() const;
    const QList<QByteArray> &location_names() const { return names_; }

    // Creates the work area when missing (unless a reader that must leave
    // the database as it is says so), reads and tests the segment records and
    // reads the chain of the last segment.
    enum class WorkArea { make, leave };
    std::optional<RecordingLocation> open_location(const QString &name, QString *error,
                                                   WorkArea work_area = WorkArea::make) const;

private:
    RecordingDatabase(QString folder, QList<QByteArray> names)
        : folder_(std::move(folder))
        , names_(std::move(names))
    {}

    QString folder_;
    QList<QByteArray> names_;
};

class RecordingLocation
{
public:
    const QString &name() const { return name_; }
    const QString &folder() const { return folder_; }
    const QList<SegmentRecord> &segments() const { return segments_; }
    // The chain of the last segment, the one recording continues.
    QList<ChainFile> last_chain() const { return chains_.value(segments_.size() - 1); }

    // Reads the chain of the segment at this position from its files; safe on
    // any thread, so that a large index is read off the window's.
    std::optional<QList<ChainFile>> read_segment(int segment, QString *error) const;
    // Keeps a chain read_segment gave, so that walks of the segment read no file.
    void keep_segment(int segment, QList<ChainFile> chain);
    bool segment_kept(int segment) const { return chains_.contains(segment); }

    // Calls visit for each entry of the segment in recording order until it
    // returns false; false, with the reason in error, when an index file
    // cannot be read.
    bool walk(int segment, const std::function<bool(const DssEntry &)> &visit,
              QString *error) const;
    // Entries of the segment at this position, in recording order.
    std::optional<QList<DssEntry>> entries(int segment, QString *error) const;
    std::optional<QList<TimeInterval>> intervals(int segment, Period asked, QString *error) const;

    // The clip of a recording; empty for identifiers outside the tree.
    QString recorded_file(const RecordId &id) const;

private:
    friend class RecordingDatabase;
    RecordingLocation(QString name, QString folder, QList<SegmentRecord> segments)
        : name_(std::move(name))
        , folder_(std::move(folder))
        , segments_(std::move(segments))
    {}

    QString name_;
    QString folder_;
    QList<SegmentRecord> segments_;
    // The chains read so far, by segment position.
    QHash<int, QList<ChainFile>> chains_;
};

} // namespace vestra
