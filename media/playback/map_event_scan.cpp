/*
 * Passes each file's events from a worker thread to a consumer through a queue under one mutex.
 * run() publishes the file list, then pushes one result per file; take() pops them in that order
 * and left() counts the remainder.
 */
#include "media/playback/map_event_scan.h"

namespace vestra {

MapEventScan::MapEventScan(std::function<QStringList()> list_files, std::uint32_t start_s,
                           std::uint32_t end_s, qint64 zone_offset_s,
                           std::function<void()> file_read)
    : list_files_(std::move(list_files))
    , start_s_(start_s)
    , end_s_(end_s)
    , zone_offset_s_(zone_offset_s)
    , file_read_(std::move(file_read))
    , thread_([this] { run(); })
{}

MapEventScan::~MapEventScan()
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    // stop_ is tested only between files, so this join can last as long as the listing or one
    // file's read.
    thread_.join();
}

void MapEventScan::run()
{
    const QStringList files = list_files_();
    {
        const std::lock_guard lock(mutex_);
        files_ = files;
        listed_ = true;
    }
    changed_.notify_all();
    for (const QString &path : files) {
        {
            const std::lock_guard lock(mutex_);
            if (stop_)
                return;
        }
        // Read without the lock, so that take() without wait is not held up by the disk.
        File file{path, read_file_events(path, start_s_, end_s_, zone_offset_s_)};
        {
            const std::lock_guard lock(mutex_);
            read_.push_back(std::move(file));
        }
        changed_.notify_all();
        if (file_read_)
            file_read_();
    }
}

std::optional<MapEventScan::File> MapEventScan::take(bool wait)
{
    std::unique_lock lock(mutex_);
    if (wait) {
        changed_.wait(lock,
                      [this] { return !read_.empty() || (listed_ && taken_ == files_.size()); });
    }
    if (read_.empty())
        return std::nullopt;
    File file = std::move(read_.front());
    read_.pop_front();
    ++taken_;
    return file;
}

qsizetype MapEventScan::left() const
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return listed_; });
    // Files read but still queued count as left: 5 listed, 3 read and 2 taken gives 3.
    return files_.size() - taken_;
}

} // namespace vestra
