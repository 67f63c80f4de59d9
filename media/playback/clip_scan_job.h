#pragma once

#include "media/clip/clip_reader.h"

#include <atomic>
#include <functional>
#include <thread>

namespace vestra {

// Finds a clip's seek points on a thread of its own, through a reader of its
// own, so that the first seek in a large clip never waits on the window's
// thread for a walk through the whole file. Destroying the job stops the walk.
class ClipScanJob
{
public:
    // done is called on the job's thread once the scan is finished.
    ClipScanJob(QString path, qint64 zone_offset_s, std::function<void()> done);
    ~ClipScanJob();
    ClipScanJob(const ClipScanJob &) = delete;
    ClipScanJob &operator=(const ClipScanJob &) = delete;

    // The scan once it is finished; null before.
    const ClipScan *result() const
    {
        return finished_.load(std::memory_order_acquire) ? &scan_ : nullptr;
    }

private:
    void run();

    const QString path_;
    const qint64 zone_offset_s_;
    const std::function<void()> done_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    ClipScan scan_;      // written by the job's thread before finished_
    std::thread thread_; // last: starts once everything above is ready
};

} // namespace vestra
