/*
 * Turns a live packet stream into indexed clips: packets gather in memory, go to a clip in the
 * work area, and on rotation or stop that clip is moved into the tree and entered in the last
 * segment's index chain. chain_ and records_ mirror the index on disk, and sizes_ holds one size
 * per chain entry, in the same order. Files are put in place before the index names them and
 * removed only after it has stopped doing so. Recovery inside open() appends to the same chain, so
 * it runs before a stream can start.
 */
#include "media/recdb/location_writer.h"

#include "common/atomic_save.h"
#include "media/clip/clip_reader.h"
#include "media/recdb/database_layout.h"
#include "media/recdb/database_maintenance.h"
#include "media/recdb/packet_facts.h"
#include "media/recdb/recording_database.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

void set_error(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The first time sets both ends; later ones may come in any order. Times 100, 98, 105 give 98 to
// 105.
void widen(bool &present, std::uint32_t &start, std::uint32_t &end, std::uint32_t time)
{
    start = present ? std::min(start, time) : time;
    end = present ? std::max(end, time) : time;
    present = true;
}

// Widens the entry's span for the packet's medium; the latest coding wins.
void note_packet(DssEntry &entry, const PacketFacts &facts)
{
    if (facts.video) {
        widen(entry.has_video, entry.video_start, entry.video_end, facts.time);
        entry.video_coding = facts.coding;
    } else {
        widen(entry.has_audio, entry.audio_start, entry.audio_end, facts.time);
        entry.audio_coding = facts.coding;
    }
}

// The index entry for a clip from its packets; nothing when it holds none.
std::optional<DssEntry> describe_clip(ClipReader &reader)
{
    DssEntry entry;
    // The reader stops before a packet a kill cut short.
    while (const std::optional<ClipPacket> packet = reader.next_packet()) {
        // A packet with no readable facts is passed over here, though add_packet refuses one, so a
        // single bad packet does not cost the rest of the clip.
        if (const std::optional<PacketFacts> facts =
                read_packet_facts(packet->bytes, reader.zone_offset_s()))
            note_packet(entry, *facts);
    }
    if (!entry.has_video && !entry.has_audio)
        return std::nullopt;
    return entry;
}

std::uint32_t entry_start(const DssEntry &entry)
{
    return entry_period(entry).start;
}

// Opens the database, repairing a damaged list; notes what was repaired.
bool open_database(const QString &database, QStringList &notes, QString *error)
{
    QString why;
    if (RecordingDatabase::open(database, true, &why))
        return true;
    // Repair is for a list that exists but cannot be opened. With no list file the failure has
    // another cause, and the first reason is reported as it is.
    const std::optional<QString> folder = database_folder(database);
    if (!folder || !QFileInfo::exists(*folder + QString::fromUtf16(kLocationListName))) {
        set_error(error, why);
        return false;
    }
    if (!repair_database(database, error))
        return false;
    notes.append(u"repaired the location list: "_s + why);
    return true;
}

// Opens the location, repairing its records when they cannot be read.
std::optional<RecordingLocation> open_location(const RecordingDatabase &db, const QString &location,
                                               QStringList &notes, QString *error)
{
    QString why;
    if (std::optional<RecordingLocation> opened = db.open_location(location, &why))
        return opened;
    const QString folder = location_folder(db.folder(), location);
    // An empty optional means the repair failed; one holding false means there was nothing to
    // rebuild and still goes on to the second open.
    if (!repair_location(folder, location, error))
        return std::nullopt;
    notes.append(u"repaired location "_s + location + u": "_s + why);
    return db.open_location(location, error);
}

} // namespace

std::unique_ptr<LocationWriter> LocationWriter::open(const QString &database,
                                                     const QString &location, qint64 capacity_bytes,
                                                     QString *error)
{
    QStringList notes;
    if (!open_database(database, notes, error) || !add_location(database, location, error))
        return nullptr;
    // Opened again because add_location may have changed the list since the first open.
    const std::optional<RecordingDatabase> db = RecordingDatabase::open(database, false, error);
    const std::optional<RecordingLocation> opened =
        db ? open_location(*db, location, notes, error) : std::nullopt;
    if (!opened)
        return nullptr;
    QList<SegmentRecord> records = opened->segments();
    // records_.last() is used throughout the class, so a new location starts with segment 1 rather
    // than an empty list.
    if (records.isEmpty())
        records.append(SegmentRecord{.number = 1});
    std::unique_ptr<LocationWriter> writer(new LocationWriter(
        location, opened->folder(), std::move(records), opened->last_chain(), capacity_bytes));
    writer->notes_ = std::move(notes);
    if (!writer->recover_tree(error) || !writer->recover_work_area(error))
        return nullptr;
    return writer;
}

// Needs at least one record, and the chain of the last one. Fills sizes_ in chain order, which
// drop_oldest relies on; a missing clip counts as 0 but still takes its place.
LocationWriter::LocationWriter(QString location, QString folder, QList<SegmentRecord> records,
                               QList<ChainFile> chain, qint64 capacity_bytes)
    : location_(std::move(location))
    , folder_(std::move(folder))
    , records_(std::move(records))
    , chain_(std::move(chain))
    , capacity_bytes_(capacity_bytes)
{
    // Files that no chain names keep their numbers: new ones go above them.
    last_dss_number_ = highest_index_file(folder_, location_, records_.last().number);
    if (!chain_.isEmpty())
        last_dss_number_ = std::max(last_dss_number_, chain_.last().number);
    for (const ChainFile &file : chain_) {
        for (const DssEntry &entry : file.file.entries) {
            sizes_.append(QFileInfo(recorded_file_path(folder_, location_, entry.id)).size());
            total_bytes_ += sizes_.last();
        }
    }
}

// A failed last commit goes unreported here; call stop() first to learn of it.
LocationWriter::~LocationWriter()
{
    stop();
}

// Closes a recording still running, then only keeps the header: begin_file writes it at the head
// of each clip, and no file is made until the first packet arrives.
bool LocationWriter::start(const QByteArray &clip_header, QString *error)
{
    if (!stop(error))
        return false;
    header_ = clip_header;
    started_ = true;
    return true;
}

// Rotation is settled before the packet is stored, so the packet that closes a file becomes the
// first of the next one. That lets a key frame open the new file.
bool LocationWriter::add_packet(const QByteArray &packet, QString *error)
{
    if (!started_) {
        set_error(error, u"recording not started"_s);
        return false;
    }
    const std::optional<PacketFacts> facts = read_packet_facts(packet, zone_offset_s_);
    if (!facts) {
        set_error(error, u"packet without a readable header"_s);
        return false;
    }
    if (clip_.isOpen() && rotation_due(*facts)) {
        if (!commit(error))
            return false;
        // With the last packet at 599,900 ms, one at 600,400 leaves a gap of 500 and continues the
        // run; a gap of 2,500 does not, nor does a negative one from a clock set back.
        const qint64 gap_ms = facts->time_ms - last_packet_ms_;
        next_continues_ = gap_ms >= 0 && gap_ms <= kContinuationGapMs;
    }
    if (!clip_.isOpen() && !begin_file(facts->time, error))
        return false;
    // A write per packet would cost a system call each; gathered, they cost one a second.
    if (pending_.isEmpty())
        pending_first_ms_ = facts->time_ms;
    pending_.append(packet);
    note_packet(draft_, *facts);
    last_packet_ms_ = facts->time_ms;
    if (pending_.size() >= kWriteChunkBytes || facts->time_ms - pending_first_ms_ >= kWriteHoldMs)
        return write_pending(error);
    return true;
}

bool LocationWriter::write_pending(QString *error)
{
    if (pending_.isEmpty())
        return true;
    const qint64 whole = clip_.size();
    const bool ok = clip_.write(pending_) == pending_.size();
    pending_.resize(0); // keeps its memory for the next piece
    if (!ok) {
        set_error(error, u"cannot write "_s + clip_.fileName() + u": "_s + clip_.errorString());
        // A full disk takes part of a piece: the file ends with its last whole one.
        clip_.resize(whole);
    }
    return ok;
}

bool LocationWriter::rotation_due(const PacketFacts &facts) const
{
    const std::uint32_t hour = file_start_ / 3600;
    // A clock set back into an earlier hour starts a file there at once.
    if (facts.time / 3600 < hour)
        return true;
    // A file begun at second 3,300 would run to 3,900, but the hour ends at 3,600, so it is due
    // then; a video file may wait for a key frame until 3,605.
    const qint64 due_ms =
        qint64(std::min(file_start_ + kRecordedFileSeconds, (hour + 1) * 3600)) * 1000;
    if (facts.time_ms < due_ms)
        return false;
    // Audio decodes from any packet; video waits a little for a key frame.
    return !draft_.has_video || facts.key || facts.time_ms >= due_ms + kKeyFrameWaitMs;
}

// With no clip open this succeeds and only resets the state. The reset happens even when the
// commit fails, so the next recording starts a run of its own.
bool LocationWriter::stop(QString *error)
{
    const bool ok = !clip_.isOpen() || commit(error);
    started_ = false;
    next_continues_ = false;
    return ok;
}

// Builds the id from the time, then moves g on until neither the tree nor the work area has a clip
// of that name. g has 16 bits, so the search stops at 0xffff instead of wrapping to 0.
RecordId LocationWriter::free_id(std::uint32_t time) const
{
    // The time is already wall clock; reading it as UTC keeps Qt from applying a zone a second
    // time.
    const QDateTime wall = QDateTime::fromSecsSinceEpoch(time, Qt::UTC);
    RecordId id;
    id.a = records_.last().number;
    id.b = static_cast<std::uint16_t>(wall.date().year());
    id.c = static_cast<std::uint8_t>(wall.date().month());
    id.d = static_cast<std::uint8_t>(wall.date().day());
    id.e = static_cast<std::uint16_t>(wall.time().hour());
    // Seconds into the hour: 7,384 lies in hour 2 and gives 184.
    id.g = static_cast<std::uint16_t>(time % 3600);
    const QString work_area = work_area_path(folder_);
    // A restart within the same second, or leftovers of a killed recorder,
    // would otherwise share the name.
    while (id.g < 0xffff
           && (QFileInfo::exists(recorded_file_path(folder_, location_, id))
               || QFileInfo::exists(work_area + recording_name(location_, id) + u".hgd")))
        ++id.g;
    return id;
}

// Opens the clip under a free name in the work area and writes the stream header at once, ahead of
// any packet. draft_ and file_start_ are reset only after both succeed.
bool LocationWriter::begin_file(std::uint32_t time, QString *error)
{
    const RecordId id = free_id(time);
    const QString work_area = work_area_path(folder_);
    QDir().mkpath(work_area);
    clip_.setFileName(work_area + recording_name(location_, id) + u".hgd");
    // Unbuffered: packets are gathered in pending_, in larger pieces than QFile's.
    if (!clip_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)
        || clip_.write(header_) != header_.size()) {
        set_error(error, u"cannot write "_s + clip_.fileName() + u": "_s + clip_.errorString());
        // Nothing of it is worth keeping, and a later open would set it aside.
        clip_.remove();
        return false;
    }
    draft_ = DssEntry{};
    draft_.id = id;
    draft_.continues = next_continues_;
    file_start_ = time;
    return true;
}

// Order matters: pending packets are written, the size is read, and the clip is closed before it
// is moved and then indexed. If the write fails the clip stays in the work area, where
// recover_work_area looks at the next open.
bool LocationWriter::commit(QString *error)
{
    const bool written = write_pending(nullptr) && clip_.flush();
    const qint64 size = clip_.size();
    clip_.close();
    if (!written) {
        set_error(error, u"cannot write "_s + clip_.fileName());
        return false;
    }
    if (!place_files(clip_.fileName().chopped(4), draft_.id, error)
        || !index_recording(draft_, size, error))
        return false;
    ++committed_;
    return true;
}

// Can be run again after a partial move: a file already in the tree with no copy in the work area
// is passed over. recover_tree counts on this to finish a commit that was cut short.
bool LocationWriter::place_files(const QString &work_base, const RecordId &id, QString *error)
{
    QDir().mkpath(folder_ + *recording_folder(id));
    for (const char *extension : kRecordedExtensions) {
        const QString from = work_base + u'.' + QLatin1StringView(extension);
        const QString to = recorded_file_path(folder_, location_, id, extension);
        // Moved before a kill, when recovering.
        if (QFileInfo::exists(to) && !QFileInfo::exists(from))
            continue;
        // The companions start empty: nothing is bookmarked and no index is kept.
        if (!QFileInfo::exists(from))
            QFile(from).open(QIODevice::WriteOnly);
        if (!QFile::rename(from, to)) {
            set_error(error, u"cannot move "_s + from + u" to "_s + to);
            return false;
        }
    }
    return true;
}

// Adds the entry, then makes room. With a capacity of 100 and clips of 60 and 30, a new one of 25
// makes 115, so the 60 goes and 55 remain. The newest recording stays even when it alone exceeds
// the limit.
bool LocationWriter::index_recording(const DssEntry &entry, qint64 size, QString *error)
{
    if (!append_entry(entry, error))
        return false;
    sizes_.append(size);
    total_bytes_ += size;
    while (capacity_bytes_ > 0 && total_bytes_ > capacity_bytes_ && sizes_.size() > 1) {
        if (!drop_oldest(error))
            return false;
    }
    return true;
}

bool LocationWriter::recover_tree(QString *error)
{
    QSet<QString> indexed;
    for (const ChainFile &file : chain_) {
        for (const DssEntry &entry : file.file.entries)
            indexed.insert(recording_name(location_, entry.id));
    }
    // A kill between moving a recording into the segment's tree and writing
    // its entry leaves a clip that no entry names.
    struct Found
    {
        DssEntry entry;
        qint64 size = 0;
    };
    QList<Found> found;
    // Four hex digits: segment 26 is folder "001a".
    const QString segment_folder =
        folder_ + QString::number(records_.last().number, 16).rightJustified(4, u'0') + u'/';
    QDirIterator clips(segment_folder, {location_ + u"*.hgd"_s}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (clips.hasNext()) {
        const QString path = clips.next();
        const std::optional<RecordId> id = record_id_from_path(location_, path.mid(folder_.size()));
        if (!id || indexed.contains(recording_name(location_, *id)))
            continue;
        ClipReader reader;
        std::optional<DssEntry> entry =
            reader.open_recorded(path) ? describe_clip(reader) : std::nullopt;
        if (!entry)
            continue; // an unreadable clip in the tree is left where it is
        entry->id = *id;
        found.append({*entry, QFileInfo(path).size()});
    }
    // QDirIterator promises no order, while drop_oldest takes the front of the chain as the
    // oldest; unsorted clips could be dropped in the wrong order.
    std::sort(found.begin(), found.end(), [](const Found &x, const Found &y) {
        return entry_start(x.entry) < entry_start(y.entry);
    });
    for (const Found &clip : found) {
        // The clip is already in the tree; this base is where companions not yet moved would still
        // lie, and place_files creates those that are missing.
        const QString work_base =
            work_area_path(folder_) + recording_name(location_, clip.entry.id);
        if (!place_files(work_base, clip.entry.id, error)
            || !index_recording(clip.entry, clip.size, error))
            return false;
        notes_.append(u"indexed "_s + recorded_file_path(folder_, location_, clip.entry.id));
    }
    return true;
}

bool LocationWriter::recover_work_area(QString *error)
{
    const QString work_area = work_area_path(folder_);
    const QStringList left =
        QDir(work_area).entryList({location_ + u"*.hgd"_s}, QDir::Files, QDir::Name);
    for (const QString &name : left) {
        const QString path = work_area + name;
        ClipReader reader;
        const bool opened = reader.open_recorded(path);
        // No packet starts before this offset: a file that ends there was cut
        // short before anything was recorded in it.
        const qint64 first_packet = opened ? reader.header().first_packet_offset()
                                           : clip_header_prefix_size + data_box_header_size;
        if (QFileInfo(path).size() <= first_packet) {
            QFile::remove(path);
            continue;
        }
        std::optional<DssEntry> entry = opened ? describe_clip(reader) : std::nullopt;
        if (!entry) {
            // Kept for whoever wants to look at what it holds.
            set_aside(path, opened ? u"no readable packet"_s : reader.error());
            continue;
        }
        entry->id = free_id(entry_start(*entry));
        if (!place_files(path.chopped(4), entry->id, error)
            || !index_recording(*entry, QFileInfo(path).size(), error))
            return false;
        notes_.append(u"indexed "_s + recorded_file_path(folder_, location_, entry->id));
    }
    return true;
}

// Takes along whichever companions exist, under one shared name. Clips set aside get no entry and
// do not count towards the capacity.
void LocationWriter::set_aside(const QString &work_clip, const QString &why)
{
    const QString damaged = folder_ + QString::fromUtf16(kDamagedFolderName) + u'/';
    QDir().mkpath(damaged);
    const QString base = work_clip.chopped(4);
    const QString name = base.section(u'/', -1);
    // A name set aside before keeps its file: the newcomer gets a number.
    QString target = damaged + name;
    for (int n = 1; QFileInfo::exists(target + u".hgd"_s); ++n)
        target = damaged + name + u'-' + QString::number(n);
    for (const char *extension : kRecordedExtensions) {
        const QString from = base + u'.' + QLatin1StringView(extension);
        if (QFileInfo::exists(from))
            QFile::rename(from, target + u'.' + QLatin1StringView(extension));
    }
    notes_.append(u"moved "_s + work_clip + u" to "_s + target + u".hgd: "_s + why);
}

// Each changed index file is saved from a copy, and chain_ takes the change only once that save
// succeeded, so it does not run ahead of the disk.
bool LocationWriter::append_entry(const DssEntry &entry, QString *error)
{
    if (!chain_.isEmpty() && chain_.last().file.entries.size() < kDssMaxEntries) {
        ChainFile last = chain_.last();
        last.file.entries.append(entry);
        if (!save_chain_file(last, error))
            return false;
        chain_.last() = std::move(last);
    } else {
        // If 7 is the highest number so far, the new file is 8: it is saved first, then the old
        // last file is rewritten with next set to 8, then the records.
        const ChainFile added{last_dss_number_ + 1, DssFile{0, 0, {entry}}};
        // The new file is written before anything points at it; the records,
        // written last, decide whether the chain includes it.
        if (!save_chain_file(added, error))
            return false;
        if (!chain_.isEmpty()) {
            ChainFile last = chain_.last();
            last.file.next = added.number;
            if (!save_chain_file(last, error))
                return false;
            chain_.last() = std::move(last);
        }
        chain_.append(added);
        last_dss_number_ = added.number;
    }
    describe_segment(records_.last(), chain_);
    return save_records(error);
}

// Needs a chain with at least one entry; index_recording calls it only while more than one size is
// left, so the newest entry is not taken.
bool LocationWriter::drop_oldest(QString *error)
{
    ChainFile first = chain_.first();
    const DssEntry gone = first.file.entries.takeFirst();
    if (first.file.entries.isEmpty()) {
        // The records are saved without the emptied file before it is deleted, so a kill in
        // between leaves a stray file rather than a record that points at nothing.
        chain_.removeFirst();
        describe_segment(records_.last(), chain_);
        if (!save_records(error))
            return false;
        QFile::remove(segment_index_path(folder_, location_, records_.last().number, first.number));
    } else {
        if (!save_chain_file(first, error))
            return false;
        chain_.first() = std::move(first);
        describe_segment(records_.last(), chain_);
        if (!save_records(error))
            return false;
    }
    // Only once no entry names them are the files removed.
    remove_recording(gone.id);
    // The front of sizes_ belongs to the entry just taken; both must go together or later totals
    // would subtract the wrong clip.
    total_bytes_ -= sizes_.takeFirst();
    return true;
}

bool LocationWriter::save_chain_file(const ChainFile &file, QString *error)
{
    return save_atomically(
        segment_index_path(folder_, location_, records_.last().number, file.number),
        encode_segment_index(file.file), error);
}

bool LocationWriter::save_records(QString *error)
{
    return save_atomically(segment_records_path(folder_, location_),
                           encode_segment_records(records_), error);
}

void LocationWriter::remove_recording(const RecordId &id)
{
    for (const char *extension : kRecordedExtensions)
        QFile::remove(recorded_file_path(folder_, location_, id, extension));
    // Folders of an hour and of a month go with their last recording.
    const std::optional<QString> hour = recording_folder(id);
    if (!hour)
        return;
    // rmdir succeeds only on an empty folder, so the hour's folder stays while another recording
    // is in it, and the month's is tried only once the hour's has gone. section keeps the first
    // two parts, "a/b" of "a/b/c".
    QDir location(folder_);
    if (location.rmdir(*hour))
        location.rmdir(hour->section(u'/', 0, 1));
}

} // namespace vestra
