#include "media/playback/clip_scan_job.h"

namespace vestra {

ClipScanJob::ClipScanJob(QString path, qint64 zone_offset_s, std::function<void()> done)
    : path_(std::move(path))
    , zone_offset_s_(zone_offset_s)
    , done_(std::move(done))
    , thread_([this] { run(); })
{}

ClipScanJob::~ClipScanJob()
{
    stop_ = true;
    thread_.join();
}

void ClipScanJob::run()
{
    ClipReader reader;
    // A clip that stops opening between the two readers scans as empty:
    // seeks then go to its first packet.
    if (reader.open(path_, zone_offset_s_))
        scan_ = reader.scan(&stop_);
    if (stop_)
        return;
    finished_.store(true, std::memory_order_release);
    if (done_)
        done_();
}

} // namespace vestra
