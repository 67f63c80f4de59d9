/*
 * Adds, deletes and repairs the locations of a recording database on disk. repair_location()
 * checks one location and rebuilds its records from its index files when they do not read;
 * repair_database() does so for each folder with a usable name and then writes a new location
 * list. Adding, deleting and repairing all change the list last, after the folders it names.
 * Failures come back as false or as an empty optional.
 */
#include "media/recdb/database_maintenance.h"

#include "common/atomic_save.h"
#include "common/big5_text.h"
#include "media/recdb/database_layout.h"
#include "media/recdb/location_list.h"
#include "media/recdb/recording_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <algorithm>

#include <filesystem>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

void set_error(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Writes the new list beside the old one, then renames it over, so the old
// list stays in place when anything fails.
bool replace_location_list(const QString &folder, const QList<QByteArray> &names, QString *error)
{
    const QString list = folder + QString::fromUtf16(kLocationListName);
    const QString temp = folder + QString::fromUtf16(kLocationListTempName);
    if (!save_atomically(temp, encode_location_list(names), error))
        return false;
    std::error_code failure;
    // Replaces an existing list, which QFile::rename() would refuse to do.
    std::filesystem::rename(QFile::encodeName(temp).toStdString(),
                            QFile::encodeName(list).toStdString(), failure);
    if (failure) {
        set_error(error, u"cannot replace "_s + list + u": "_s
                             + QString::fromStdString(failure.message()));
        QFile::remove(temp);
        return false;
    }
    return true;
}

struct IndexFileName
{
    std::uint16_t segment = 0;
    std::uint32_t number = 0;
};

// The ".dss" files of a location with the segment and number their names give.
QList<std::pair<QString, IndexFileName>> index_files(const QString &folder, const QString &location)
{
    QList<std::pair<QString, IndexFileName>> named;
    const QStringList files = QDir(folder).entryList({u"*.dss"_s}, QDir::Files);
    for (const QString &file : files) {
        if (!file.startsWith(location))
            continue;
        // Without the location in front and the .dss at the end, 001f002a remains: segment 0x1f
        // and number 0x2a.
        const QString digits = file.mid(location.size()).chopped(4);
        bool ok_segment = false;
        bool ok_number = false;
        const auto segment = digits.left(4).toUShort(&ok_segment, 16);
        const auto number = digits.mid(4).toUInt(&ok_number, 16);
        // The path is built again and compared, so each pair has one accepted spelling: 00010002a
        // also parses as 1 and 0x2a, but would be written 0001002a and is skipped. No two files
        // can then claim the same number.
        if (digits.size() < 8 || !ok_segment || !ok_number
            || segment_index_path(folder, location, segment, number) != folder + file)
            continue;
        named.append({folder + file, IndexFileName{segment, number}});
    }
    return named;
}

// The sound ".dss" files of a location, by segment and then by number: our
// recorder numbers each segment's files upwards along its chain.
QMap<std::uint16_t, QList<ChainFile>> sound_index_files(const QString &folder,
                                                        const QString &location)
{
    QMap<std::uint16_t, QMap<std::uint32_t, DssFile>> found;
    for (const auto &[path, name] : index_files(folder, location)) {
        const std::optional<QByteArray> bytes = read_small_file(path, kMaxSegmentIndexSize);
        // A file that is too large, unreadable or does not parse is left out here but stays on
        // disk.
        if (std::optional<DssFile> dss = bytes ? parse_segment_index(*bytes) : std::nullopt)
            found[name.segment][name.number] = std::move(*dss);
    }
    QMap<std::uint16_t, QList<ChainFile>> chains;
    for (auto segment = found.cbegin(); segment != found.cend(); ++segment) {
        QList<ChainFile> &chain = chains[segment.key()];
        for (auto file = segment->cbegin(); file != segment->cend(); ++file)
            chain.append({file.key(), file.value()});
    }
    return chains;
}

bool location_is_sound(const QString &folder, const QString &location)
{
    const std::optional<QByteArray> bytes =
        read_small_file(segment_records_path(folder, location), kMaxSegmentRecordsSize);
    const auto records = bytes ? parse_segment_records(*bytes) : std::nullopt;
    if (!records)
        return false;
    // One unreadable chain is enough to have the whole location rebuilt; a list without records
    // passes.
    for (const SegmentRecord &record : *records) {
        if (!read_chain(folder, location, record, nullptr))
            return false;
    }
    return true;
}

// Relinks each segment's sound files into one chain and writes the records.
bool rebuild_location(const QString &folder, const QString &location, QString *error)
{
    QList<SegmentRecord> records;
    const auto chains = sound_index_files(folder, location);
    for (auto chain = chains.cbegin(); chain != chains.cend(); ++chain) {
        for (qsizetype i = 0; i < chain->size(); ++i) {
            ChainFile file = (*chain)[i];
            // 0 ends a chain. With files 1, 2 and 4 sound and 3 damaged, 2 is linked on to 4 and 4
            // gets 0; if 1 already names 2 it is not rewritten.
            const std::uint32_t next = i + 1 < chain->size() ? (*chain)[i + 1].number : 0;
            if (file.file.next == next)
                continue;
            file.file.next = next;
            if (!save_atomically(segment_index_path(folder, location, chain.key(), file.number),
                                 encode_segment_index(file.file), error))
                return false;
        }
        SegmentRecord record;
        record.number = chain.key();
        describe_segment(record, *chain);
        records.append(record);
    }
    // Comes after the links, so that new records are not in place before the chains they describe.
    // Without any sound file the list is written empty.
    return save_atomically(segment_records_path(folder, location), encode_segment_records(records),
                           error);
}

} // namespace

// Three outcomes: false when nothing had to be done, true after a rebuild, nothing when the
// rebuild failed. Test the optional itself for failure, not its value.
std::optional<bool> repair_location(const QString &location_folder, const QString &location,
                                    QString *error)
{
    if (location_is_sound(location_folder, location))
        return false;
    if (!rebuild_location(location_folder, location, error))
        return std::nullopt;
    return true;
}

std::uint32_t highest_index_file(const QString &location_folder, const QString &location,
                                 std::uint16_t segment)
{
    // Goes by names alone and opens no file, so the number of a damaged file counts too. 0 also
    // stands for a segment without files.
    std::uint32_t highest = 0;
    for (const auto &[path, name] : index_files(location_folder, location)) {
        if (name.segment == segment)
            highest = std::max(highest, name.number);
    }
    return highest;
}

bool add_location(const QString &database, const QString &location, QString *error)
{
    std::optional<RecordingDatabase> db = RecordingDatabase::open(database, true, error);
    if (!db)
        return false;
    const std::optional<QByteArray> name = location_name_bytes(location);
    if (!name) {
        set_error(error, u"unusable location name: "_s + location);
        return false;
    }
    if (db->locations().contains(location))
        return true;
    // The list's header holds a 16-bit count.
    if (db->location_names().size() >= 0xffff) {
        set_error(error, u"too many locations in "_s + db->folder());
        return false;
    }
    const QString folder = location_folder(db->folder(), location);
    const QString records = segment_records_path(folder, location);
    // A folder already there keeps its files as they are: opening a location
    // repairs its records, which rebuilds them from its index files.
    const bool fresh = !QFileInfo::exists(folder);
    // Makes the location folder on the way, so fresh has to be determined before this.
    if (!QDir().mkpath(work_area_path(folder))) {
        set_error(error, u"cannot create "_s + work_area_path(folder));
        return false;
    }
    if (fresh && !save_atomically(records, encode_segment_records({}), error))
        return false;
    // Last step: a failure above leaves the list without the new name, and the call can be
    // repeated.
    QList<QByteArray> names = db->location_names();
    names.append(*name);
    return replace_location_list(db->folder(), names, error);
}

std::optional<QStringList> delete_location(const QString &database, const QString &location,
                                           QString *error)
{
    std::optional<RecordingDatabase> db = RecordingDatabase::open(database, false, error);
    if (!db)
        return std::nullopt;
    QList<QByteArray> names = db->location_names();
    // The position is used on names further down, which relies on locations() and location_names()
    // running in the same order.
    const qsizetype at = db->locations().indexOf(location);
    // The name becomes a folder to remove: only a plain folder name may.
    if (at < 0 || !location_name_bytes(location)) {
        set_error(error, u"no such location: "_s + location);
        return std::nullopt;
    }
    // A location folder that is a link goes alone: what it points to is not
    // the database's to delete.
    const QFileInfo folder(location_folder(db->folder(), location).chopped(1));
    // The final '/' was cut off above so that these tests see the link itself and not the folder
    // behind it.
    const bool link = folder.isSymLink() || folder.isJunction();
    // A folder already gone counts as removed. So when the list could not be written after an
    // earlier removal, a second call can still take the name out.
    const bool removed = link              ? QFile::remove(folder.filePath())
                         : folder.exists() ? QDir(folder.filePath()).removeRecursively()
                                           : true;
    if (!removed) {
        set_error(error, u"cannot remove "_s + folder.filePath());
        return std::nullopt;
    }
    names.removeAt(at);
    // No list with a count of 0 is written here: the file goes with its last name.
    if (names.isEmpty()) {
        const QString list = db->folder() + QString::fromUtf16(kLocationListName);
        if (!QFile::remove(list)) {
            set_error(error, u"cannot remove "_s + list);
            return std::nullopt;
        }
    } else if (!replace_location_list(db->folder(), names, error)) {
        return std::nullopt;
    }
    QStringList remaining;
    for (const QByteArray &name : names)
        remaining.append(decode_cp950(name));
    return remaining;
}

std::optional<QStringList> repair_database(const QString &database, QString *error)
{
    const std::optional<QString> folder = database_folder(database);
    if (!folder || !QFileInfo(*folder).isDir()) {
        set_error(error, u"missing database: "_s + database);
        return std::nullopt;
    }
    QStringList repaired;
    QList<QByteArray> names;
    const QStringList folders =
        QDir(*folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // The folders found decide what is listed, in name order, whatever the old list says; a folder
    // whose name cannot be stored is passed over.
    for (const QString &location : folders) {
        const std::optional<QByteArray> name = location_name_bytes(location);
        if (!name || names.size() >= 0xffff)
            continue;
        const QString at = location_folder(*folder, location);
        QDir().mkpath(work_area_path(at));
        // Tests for failure only; a location that was sound also goes into the result. When a
        // rebuild fails the old list is kept, though locations handled before it stay repaired.
        if (!repair_location(at, location, error))
            return std::nullopt;
        names.append(*name);
        repaired.append(location);
    }
    if (!replace_location_list(*folder, names, error))
        return std::nullopt;
    return repaired;
}

} // namespace vestra
