#pragma once

#include "media/playback/matched_events.h"

#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace vestra {

// Lists a period's files and reads their event marks (their packet headers)
// on a thread of its own, a file at a time in recording order, so that the
// window never waits for the index or the disk. Destroying the scan stops it
// after the file it is reading.
class MapEventScan
{
public:
    struct File
    {
        QString path;
        FileEvents events;
    };

    // list_files gives the files, called on the scan's thread; the period in
    // local seconds, both included. file_read is called on the scan's thread
    // after each file.
    MapEventScan(std::function<QStringList()> list_files, std::uint32_t start_s,
                 std::uint32_t end_s, qint64 zone_offset_s, std::function<void()> file_read);
    ~MapEventScan();
    MapEventScan(const MapEventScan &) = delete;
    MapEventScan &operator=(const MapEventScan &) = delete;

    // The next file in order, waiting for it when wait is set; nothing when
    // it is not read yet (without wait) or every file has been taken.
    std::optional<File> take(bool wait);
    // Files not taken yet, once they are listed (waiting for that).
    qsizetype left() const;

private:
    void run();

    const std::function<QStringList()> list_files_;
    const std::uint32_t start_s_;
    const std::uint32_t end_s_;
    const qint64 zone_offset_s_;
    const std::function<void()> file_read_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    QStringList files_;
    bool listed_ = false;
    std::deque<File> read_;
    qsizetype taken_ = 0;
    bool stop_ = false;
    std::thread thread_; // last: starts once everything above is ready
};

} // namespace vestra
