/*
 * Opens a recording database from its location list, then a location from its segment records, and
 * hands out the entries of a segment. A segment's index files form a linked chain, which is
 * followed either on disk or in the chains kept in memory under the segment's position. Opening a
 * location loads the last chain at once; other segments are read from disk until a caller passes
 * their chain to keep_segment. Failures travel up as an empty result or false, with the reason in
 * the optional error text.
 */
#include "media/recdb/recording_database.h"

#include "common/atomic_save.h"
#include "common/big5_text.h"
#include "media/recdb/database_layout.h"
#include "media/recdb/location_list.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

void set_error(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Reads and parses one control file; on failure says whether it was missing
// or damaged, naming what it is and where.
template <typename Parse>
auto read_control_file(const QString &path, qint64 max_size, Parse parse, const QString &what,
                       QString *error) -> decltype(parse(QByteArray()))
{
    const std::optional<QByteArray> bytes = read_small_file(path, max_size);
    auto parsed = bytes ? parse(*bytes) : std::nullopt;
    if (!parsed) {
        // A file too large to be sound is damaged, not missing.
        const QFileInfo file(path);
        // The order of the tests matters: bytes that were read but did not parse are damaged, as
        // is a file over max_size. What remains is a file that exists with an acceptable size and
        // still could not be read.
        const QString state = !file.exists()                    ? u"missing "_s
                              : bytes || file.size() > max_size ? u"damaged "_s
                                                                : u"unreadable "_s;
        set_error(error, state + what + u": "_s + path);
    }
    return parsed;
}

using ChainVisitor = std::function<bool(const ChainFile &)>;

// Follows the chain file by file so that a walk can stop early. A number seen
// twice would make the walk go round for ever, so it counts as damage.
bool walk_chain(const QString &location_folder, const QString &location,
                const SegmentRecord &record, const ChainVisitor &visit, QString *error)
{
    // A chain 5, 6, 5 with a count of 3 fails in the third round, before file 5 is read and its
    // entries are visited a second time.
    QSet<std::uint32_t> seen;
    std::uint32_t number = record.dss_first;
    // The record's count ends the walk, not a special next number, so the next number of the last
    // file is not followed. A count of 0 reads nothing and succeeds.
    for (std::uint32_t i = 0; i < record.dss_count; ++i) {
        const QString path = segment_index_path(location_folder, location, record.number, number);
        if (seen.contains(number)) {
            set_error(error, u"damaged segment chain: "_s + path);
            return false;
        }
        seen.insert(number);
        std::optional<DssFile> file = read_control_file(
            path, kMaxSegmentIndexSize, parse_segment_index, u"segment index"_s, error);
        if (!file)
            return false;
        // Taken out before the file is moved into the ChainFile below.
        const std::uint32_t next = file->next;
        // A visitor that has seen enough is a success, not an error. Damage further along the
        // chain then goes unnoticed, because those files are not opened.
        if (!visit(ChainFile{number, std::move(*file)}))
            return true;
        number = next;
    }
    return true;
}

} // namespace

std::optional<QList<ChainFile>> read_chain(const QString &location_folder, const QString &location,
                                           const SegmentRecord &record, QString *error)
{
    QList<ChainFile> chain;
    // The visitor never stops early, so success means the whole chain was read. On failure the
    // files gathered so far are dropped.
    const bool ok = walk_chain(
        location_folder, location, record,
        [&chain](const ChainFile &file) {
            chain.append(file);
            return true;
        },
        error);
    if (!ok)
        return std::nullopt;
    return chain;
}

std::optional<RecordingDatabase> RecordingDatabase::open(const QString &path, bool create,
                                                         QString *error)
{
    const std::optional<QString> folder = database_folder(path);
    if (!folder) {
        set_error(error, u"database path too long or empty: "_s + path);
        return std::nullopt;
    }
    const QString list_path = *folder + QString::fromUtf16(kLocationListName);
    // An existing list is left alone even with create set, so opening cannot empty a database that
    // is already there. A new list is read back below like any other.
    if (create && !QFileInfo::exists(list_path)) {
        // Stays empty when making the folder fails, since only the save fills it in.
        QString why;
        if (!QDir().mkpath(*folder)
            || !save_atomically(list_path, encode_location_list({}), &why)) {
            set_error(error, u"cannot create database "_s + *folder + u": "_s + why);
            return std::nullopt;
        }
    }
    std::optional<QList<QByteArray>> names = read_control_file(
        list_path, kMaxLocationListSize, parse_location_list, u"location list"_s, error);
    if (!names)
        return std::nullopt;
    return RecordingDatabase(*folder, std::move(*names));
}

// The names are kept as the bytes of the list and decoded on each call.
QStringList RecordingDatabase::locations() const
{
    QStringList list;
    for (const QByteArray &name : names_)
        list.append(decode_cp950(name));
    return list;
}

std::optional<RecordingLocation>
RecordingDatabase::open_location(const QString &name, QString *error, WorkArea work_area) const
{
    // The name must be encodable as a location name and match a listed one exactly, including
    // case, before paths are built from it.
    if (!location_name_bytes(name) || !locations().contains(name)) {
        set_error(error, u"no such location: "_s + name);
        return std::nullopt;
    }
    const QString folder = location_folder(folder_, name);
    // A database on read-only media can still be read; only recording needs the work area.
    if (work_area == WorkArea::make)
        QDir().mkpath(work_area_path(folder));
    const QString records_path = segment_records_path(folder, name);
    std::optional<QList<SegmentRecord>> segments = read_control_file(
        records_path, kMaxSegmentRecordsSize, parse_segment_records, u"segment records"_s, error);
    if (!segments)
        return std::nullopt;
    RecordingLocation opened(name, folder, std::move(*segments));
    if (!opened.segments().isEmpty()) {
        // Recording continues in the last segment, so last_chain() relies on this being loaded. A
        // damaged last chain makes the whole opening fail, while damage in an earlier segment
        // shows up when that segment is read. A location without segments opens with no chain.
        const int last = int(opened.segments().size()) - 1;
        std::optional<QList<ChainFile>> chain = opened.read_segment(last, error);
        if (!chain)
            return std::nullopt;
        opened.keep_segment(last, std::move(*chain));
    }
    return opened;
}

// The segment is a position in segments_, not the number stored in the record. The result is not
// kept here: this method leaves chains_ untouched, and the caller hands the chain to keep_segment
// afterwards.
std::optional<QList<ChainFile>> RecordingLocation::read_segment(int segment, QString *error) const
{
    if (segment < 0 || segment >= segments_.size()) {
        set_error(error, u"no such segment: "_s + QString::number(segment));
        return std::nullopt;
    }
    return read_chain(folder_, name_, segments_[segment], error);
}

// Replaces a chain already kept for this position. The position is not checked, and since walk
// looks in chains_, the two must not run at the same time on different threads.
void RecordingLocation::keep_segment(int segment, QList<ChainFile> chain)
{
    chains_.insert(segment, std::move(chain));
}

bool RecordingLocation::walk(int segment, const std::function<bool(const DssEntry &)> &visit,
                             QString *error) const
{
    if (segment < 0 || segment >= segments_.size()) {
        set_error(error, u"no such segment: "_s + QString::number(segment));
        return false;
    }
    // Passes the visitor's false outwards, so that it ends the loop over the files as well as the
    // loop over the entries.
    const auto visit_file = [&visit](const ChainFile &file) {
        for (const DssEntry &entry : file.file.entries) {
            if (!visit(entry))
                return false;
        }
        return true;
    };
    // A kept chain is used as it stands, without looking at the disk again. Both ways return true
    // when the visitor stops early.
    if (const auto kept = chains_.constFind(segment); kept != chains_.cend()) {
        for (const ChainFile &file : *kept) {
            if (!visit_file(file))
                break;
        }
        return true;
    }
    return walk_chain(folder_, name_, segments_[segment], visit_file, error);
}

std::optional<QList<DssEntry>> RecordingLocation::entries(int segment, QString *error) const
{
    QList<DssEntry> list;
    const bool ok = walk(
        segment,
        [&list](const DssEntry &entry) {
            list.append(entry);
            return true;
        },
        error);
    if (!ok)
        return std::nullopt;
    return list;
}

std::optional<QList<TimeInterval>> RecordingLocation::intervals(int segment, Period asked,
                                                                QString *error) const
{
    IntervalCollector collector(asked);
    // The collector's answer steers the walk: once a run starts after the asked period, add
    // returns false and later index files are not read. finish must follow, because the last run
    // may still be open.
    if (!walk(
            segment, [&collector](const DssEntry &entry) { return collector.add(entry); }, error))
        return std::nullopt;
    return collector.finish();
}

QString RecordingLocation::recorded_file(const RecordId &id) const
{
    return recorded_file_path(folder_, name_, id);
}

} // namespace vestra
