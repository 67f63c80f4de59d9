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

// Reads the event marks of a period's files (their packet headers) on a
// thread of its own, a file at a time in recording order, so that the window
// never waits for the disk. Destroying the scan stops it after the file it is
// reading.
class MapEventScan
{
public:
    struct File
    {
        QString path;
        FileEvents events;
    };

    // The period in local seconds, both included. file_read is called on the
    // scan's thread after each file.
    MapEventScan(QStringList files, std::uint32_t start_s, std::uint32_t end_s,
                 qint64 zone_offset_s, std::function<void()> file_read);
    ~MapEventScan();
    MapEventScan(const MapEventScan &) = delete;
    MapEventScan &operator=(const MapEventScan &) = delete;

    // The next file in order, waiting for it when wait is set; nothing when
    // it is not read yet (without wait) or every file has been taken.
    std::optional<File> take(bool wait);
    // Files not taken yet.
    qsizetype left() const;

private:
    void run();

    const QStringList files_;
    const std::uint32_t start_s_;
    const std::uint32_t end_s_;
    const qint64 zone_offset_s_;
    const std::function<void()> file_read_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<File> read_;
    qsizetype taken_ = 0;
    bool stop_ = false;
    std::thread thread_; // last: starts once everything above is ready
};

} // namespace vestra
