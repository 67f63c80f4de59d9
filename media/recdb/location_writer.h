#pragma once

#include "media/clip/clip_format.h"
#include "media/recdb/packet_facts.h"
#include "media/recdb/segment_index.h"
#include "media/recdb/segment_records.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace vestra {

// A recorded file is due to be closed and a new one begun after this long,
// and at every hour boundary, so each file lies in the folder of its hour.
inline constexpr std::uint32_t kRecordedFileSeconds = 10 * 60;
// A video file that is due closes at the next key frame, so that the next
// file can be decoded from its start, but no later than this after it fell due.
inline constexpr qint64 kKeyFrameWaitMs = 5000;
// A new file continues the one before it when its first packet comes at most
// this long after the other's last.
inline constexpr qint64 kContinuationGapMs = 2000;
// Packets are written in pieces of about this size, or once they span this
// much of the stream's time, whichever comes first: a recorder killed
// mid-file loses at most that much more than what reached the file.
inline constexpr qsizetype kWriteChunkBytes = 64 * 1024;
inline constexpr qint64 kWriteHoldMs = 1000;
// Files that recovery cannot index are moved to this folder of the location.
inline constexpr const char16_t *kDamagedFolderName = u"damaged";

// Records a received stream into one location of a database: the recording
// goes to a file in the work area, and is committed (moved into the tree and
// entered in the index) when it rotates or stops. Index files are replaced
// atomically and a recording's files are in place before its entry is
// written, so a recorder killed at any point leaves a database that opens,
// missing at worst the file it was writing; the next open indexes that one.
class LocationWriter
{
public:
    // Opens the database and the location, creating either when missing, and
    // continues the location's last segment. A damaged location list or
    // location is repaired first. Then recordings a killed recorder left
    // behind are indexed, each as a run of its own: files moved into the tree
    // without an entry, then files in the work area; what cannot be read is
    // moved to the location's "damaged" folder. notes() says what was done.
    // capacity_bytes of 0 is unlimited; otherwise the oldest recordings go
    // once the clips outgrow it.
    static std::unique_ptr<LocationWriter> open(const QString &database, const QString &location,
                                                qint64 capacity_bytes, QString *error);
    ~LocationWriter();
    LocationWriter(const LocationWriter &) = delete;
    LocationWriter &operator=(const LocationWriter &) = delete;

    // Begins a recording with the stream's header box and data box header.
    bool start(const QByteArray &clip_header, QString *error = nullptr);
    // Writes one packet as received, rotating the recorded file when due.
    bool add_packet(const QByteArray &packet, QString *error = nullptr);
    // Commits the file being written.
    bool stop(QString *error = nullptr);

    int committed_count() const { return committed_; }
    qint64 recorded_bytes() const { return total_bytes_; }
    // One line for each repair and each file recovered or set aside at open.
    const QStringList &notes() const { return notes_; }

private:
    LocationWriter(QString location, QString folder, QList<SegmentRecord> records,
                   QList<ChainFile> chain, qint64 capacity_bytes);

    RecordId free_id(std::uint32_t time) const;
    bool rotation_due(const PacketFacts &facts) const;
    bool begin_file(std::uint32_t time, QString *error);
    bool write_pending(QString *error);
    bool commit(QString *error);
    bool place_files(const QString &work_base, const RecordId &id, QString *error);
    bool index_recording(const DssEntry &entry, qint64 size, QString *error);
    bool recover_tree(QString *error);
    bool recover_work_area(QString *error);
    void set_aside(const QString &work_clip, const QString &why);
    bool append_entry(const DssEntry &entry, QString *error);
    bool drop_oldest(QString *error);
    bool save_chain_file(const ChainFile &file, QString *error);
    bool save_records(QString *error);
    void remove_recording(const RecordId &id);

    QString location_;
    QString folder_;
    QList<SegmentRecord> records_; // the last one is the segment recorded into
    QList<ChainFile> chain_;
    QList<qint64> sizes_; // of each entry's clip, in chain order
    qint64 total_bytes_ = 0;
    qint64 capacity_bytes_ = 0;
    // Looked up once: the system's zone costs file checks on every lookup.
    qint64 zone_offset_s_ = local_standard_offset_s();
    std::uint32_t last_dss_number_ = 0; // the highest on disk, sound or not
    int committed_ = 0;
    QStringList notes_;

    QByteArray header_;
    bool started_ = false;
    bool next_continues_ = false;
    QFile clip_;
    QByteArray pending_; // packets not yet written, from pending_first_ms_ on
    qint64 pending_first_ms_ = 0;
    DssEntry draft_;
    std::uint32_t file_start_ = 0;
    qint64 last_packet_ms_ = 0;
};

} // namespace vestra
