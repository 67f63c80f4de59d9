#pragma once

#include "media/clip/clip_format.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vestra {

class LocationWriter;

// Records packets into a location of a recording database: from a key
// picture on, until stopped. A failed write (a full disk) keeps what was
// written whole and opens the location again after record_retry_ms, at the
// next key picture. Reads the time through vestra::clock().
class StreamRecorder : public QObject
{
    Q_OBJECT

public:
    // The capacity when nothing else is set, in KB.
    static constexpr qint64 default_capacity_kb = 1048576;
    // After a failed write the location is opened again no sooner than this.
    static constexpr qint64 record_retry_ms = 5000;

    // stream_head gives the clip header of the stream being recorded, empty
    // while there is none; a recording then opens with the media type's header.
    explicit StreamRecorder(std::function<QByteArray()> stream_head, QObject *parent = nullptr);
    ~StreamRecorder() override;

    // The recording database and its location for the next start.
    void set_folder(const QString &folder) { folder_ = folder; }
    void set_name(const QString &name) { name_ = name; }
    qint64 capacity_kb() const { return capacity_kb_; }
    void set_capacity_kb(qint64 kb) { capacity_kb_ = kb; }

    // False when the database cannot be opened; the reason is in error().
    bool start();
    void stop();
    // Stops and forgets the media type that was passed in.
    void close();
    // From start to stop, also while a failed write waits to be tried again.
    bool recording() const { return writer_ != nullptr || retry_due_ms_.has_value(); }
    const QString &error() const { return error_; }
    // Notes from the latest opening of the database (repairs, recovered files).
    const QStringList &notes() const { return notes_; }

    // The stream layout and digital-input mask of what is recorded: what was
    // passed in, else the stream's own.
    int media_type() const;
    void set_media_type(int type) { fed_media_type_ = type; }

    // One packet of the stream.
    void write(const QByteArray &bytes, const PacketHeader &header);
    // The first length bytes of data, when they are one whole valid packet.
    void write_passed_on(int length, const QByteArray &data);
    // The stream broke: the file ends here and the next one opens at a key picture.
    void stream_ended();

signals:
    // The first packet is written: after start, and again after a failed write.
    void record_started();
    // Said once until the recording goes on again.
    void record_failed(const QString &reason);

private:
    bool reopen();
    void write_failed();

    std::function<QByteArray()> stream_head_;
    QString folder_;
    QString name_;
    qint64 capacity_kb_ = default_capacity_kb;
    std::unique_ptr<LocationWriter> writer_;
    bool waiting_for_key_ = true;
    std::optional<qint64> retry_due_ms_; // set while a failed write waits
    bool failing_ = false;               // record_failed said, not yet record_started
    QString error_;
    QStringList notes_;
    std::optional<int> fed_media_type_;
};

} // namespace vestra
