#include "media/recdb/location_writer.h"

#include "common/atomic_save.h"
#include "media/clip/clip_reader.h"
#include "media/recdb/database_layout.h"
#include "media/recdb/database_maintenance.h"
#include "media/recdb/packet_facts.h"
#include "media/recdb/recording_database.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace vestra {
namespace {

void set_error(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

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

} // namespace

std::unique_ptr<LocationWriter> LocationWriter::open(const QString &database,
                                                     const QString &location, qint64 capacity_bytes,
                                                     QString *error)
{
    if (!add_location(database, location, error))
        return nullptr;
    const std::optional<RecordingDatabase> db = RecordingDatabase::open(database, false, error);
    const std::optional<RecordingLocation> opened =
        db ? db->open_location(location, error) : std::nullopt;
    if (!opened)
        return nullptr;
    QList<SegmentRecord> records = opened->segments();
    if (records.isEmpty())
        records.append(SegmentRecord{.number = 1});
    std::unique_ptr<LocationWriter> writer(new LocationWriter(
        location, opened->folder(), std::move(records), opened->last_chain(), capacity_bytes));
    if (!writer->recover_work_area(error))
        return nullptr;
    return writer;
}

LocationWriter::LocationWriter(QString location, QString folder, QList<SegmentRecord> records,
                               QList<ChainFile> chain, qint64 capacity_bytes)
    : location_(std::move(location))
    , folder_(std::move(folder))
    , records_(std::move(records))
    , chain_(std::move(chain))
    , capacity_bytes_(capacity_bytes)
{
    for (const ChainFile &file : chain_) {
        for (const DssEntry &entry : file.file.entries) {
            sizes_.append(QFileInfo(recorded_file_path(folder_, location_, entry.id)).size());
            total_bytes_ += sizes_.last();
        }
    }
}

LocationWriter::~LocationWriter()
{
    stop();
}

bool LocationWriter::start(const QByteArray &clip_header, QString *error)
{
    if (!stop(error))
        return false;
    header_ = clip_header;
    started_ = true;
    return true;
}

bool LocationWriter::add_packet(const QByteArray &packet, QString *error)
{
    if (!started_) {
        set_error(error, u"recording not started"_qs);
        return false;
    }
    const std::optional<PacketFacts> facts = read_packet_facts(packet);
    if (!facts) {
        set_error(error, u"packet without a readable header"_qs);
        return false;
    }
    const std::uint32_t t = facts->time;
    if (clip_.isOpen()
        && (t / 3600 != file_start_ / 3600 || t >= file_start_ + kRecordedFileSeconds)) {
        if (!commit(error))
            return false;
        next_continues_ = true;
    }
    if (!clip_.isOpen() && !begin_file(t, error))
        return false;
    if (clip_.write(packet) != packet.size()) {
        set_error(error, u"cannot write "_qs + clip_.fileName() + u": "_qs + clip_.errorString());
        return false;
    }
    note_packet(draft_, *facts);
    return true;
}

bool LocationWriter::stop(QString *error)
{
    const bool ok = !clip_.isOpen() || commit(error);
    started_ = false;
    next_continues_ = false;
    return ok;
}

RecordId LocationWriter::free_id(std::uint32_t time) const
{
    const QDateTime wall = QDateTime::fromSecsSinceEpoch(time, Qt::UTC);
    RecordId id;
    id.a = records_.last().number;
    id.b = static_cast<std::uint16_t>(wall.date().year());
    id.c = static_cast<std::uint8_t>(wall.date().month());
    id.d = static_cast<std::uint8_t>(wall.date().day());
    id.e = static_cast<std::uint16_t>(wall.time().hour());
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

bool LocationWriter::begin_file(std::uint32_t time, QString *error)
{
    const RecordId id = free_id(time);
    const QString work_area = work_area_path(folder_);
    QDir().mkpath(work_area);
    clip_.setFileName(work_area + recording_name(location_, id) + u".hgd");
    if (!clip_.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || clip_.write(header_) != header_.size()) {
        set_error(error, u"cannot write "_qs + clip_.fileName() + u": "_qs + clip_.errorString());
        clip_.close();
        return false;
    }
    draft_ = DssEntry{};
    draft_.id = id;
    draft_.continues = next_continues_;
    file_start_ = time;
    return true;
}

bool LocationWriter::commit(QString *error)
{
    const bool written = clip_.flush();
    const qint64 size = clip_.size();
    clip_.close();
    if (!written) {
        set_error(error, u"cannot write "_qs + clip_.fileName());
        return false;
    }
    if (!commit_file(clip_.fileName(), draft_, size, error))
        return false;
    ++committed_;
    return true;
}

bool LocationWriter::commit_file(const QString &work_clip, const DssEntry &entry, qint64 size,
                                 QString *error)
{
    const QString base = work_clip.chopped(3);
    QDir().mkpath(folder_ + *recording_folder(entry.id));
    for (const char *extension : kRecordedExtensions) {
        const QString from = base + QLatin1StringView(extension);
        const QString to = recorded_file_path(folder_, location_, entry.id, extension);
        // The companions start empty: nothing is bookmarked and no index is kept.
        if (!QFileInfo::exists(from))
            QFile(from).open(QIODevice::WriteOnly);
        if (!QFile::rename(from, to)) {
            set_error(error, u"cannot move "_qs + from + u" to "_qs + to);
            return false;
        }
    }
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

bool LocationWriter::recover_work_area(QString *error)
{
    const QString work_area = work_area_path(folder_);
    const QStringList left =
        QDir(work_area).entryList({location_ + u"*.hgd"_qs}, QDir::Files, QDir::Name);
    for (const QString &name : left) {
        const QString path = work_area + name;
        DssEntry entry;
        ClipReader reader;
        if (reader.open(path)) {
            // The reader stops before a packet the kill cut short.
            while (const std::optional<ClipPacket> packet = reader.next_packet()) {
                if (const std::optional<PacketFacts> facts = read_packet_facts(packet->bytes))
                    note_packet(entry, *facts);
            }
        }
        if (!entry.has_video && !entry.has_audio) {
            QFile::remove(path); // nothing was recorded in it
            continue;
        }
        entry.id = free_id(std::min(entry.has_video ? entry.video_start : entry.audio_start,
                                    entry.has_audio ? entry.audio_start : entry.video_start));
        if (!commit_file(path, entry, QFileInfo(path).size(), error))
            return false;
    }
    return true;
}

bool LocationWriter::append_entry(const DssEntry &entry, QString *error)
{
    if (!chain_.isEmpty() && chain_.last().file.entries.size() < kDssMaxEntries) {
        ChainFile last = chain_.last();
        last.file.entries.append(entry);
        if (!save_chain_file(last, error))
            return false;
        chain_.last() = std::move(last);
    } else {
        const ChainFile added{chain_.isEmpty() ? 1 : chain_.last().number + 1,
                              DssFile{0, 0, {entry}}};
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
    }
    describe_segment(records_.last(), chain_);
    return save_records(error);
}

bool LocationWriter::drop_oldest(QString *error)
{
    ChainFile first = chain_.first();
    const DssEntry gone = first.file.entries.takeFirst();
    if (first.file.entries.isEmpty()) {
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
    QDir location(folder_);
    if (location.rmdir(*hour))
        location.rmdir(hour->section(u'/', 0, 1));
}

} // namespace vestra
