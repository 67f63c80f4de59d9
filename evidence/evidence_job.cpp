/*
 * Drives an EvidencePackage from a timer: begin() prepares and starts it, each tick() converts
 * some frames, and the tick that finds none left goes on to end(), which finishes the package and
 * reports.
 */
#include "evidence/evidence_job.h"

namespace vestra {

EvidenceJob::EvidenceJob(QObject *parent)
    : QObject(parent)
{
    // With an interval of 0 the timer fires whenever the event loop has no other events waiting.
    timer_.setInterval(kTickIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &EvidenceJob::tick);
}

EvidenceJob::~EvidenceJob() = default;

bool EvidenceJob::begin(const EvidenceRequest &request, QString *why)
{
    package_ = std::make_unique<EvidencePackage>(request);
    if (!package_->prepare()) {
        *why = package_->error();
        package_.reset();
        return false;
    }
    if (!package_->start()) {
        // A folder that cannot be written is told at once, like a refusal.
        *why = package_->error();
        package_.reset();
        return false;
    }
    timer_.start();
    return true;
}

void EvidenceJob::tick()
{
    if (!package_)
        return;
    if (package_->step(kFramesPerTick)) {
        emit progress(package_->progress_per_mille());
        return;
    }
    end();
}

void EvidenceJob::end()
{
    // The timer is stopped and the package dropped before finished() goes out, so a receiver
    // already sees running() as false and can begin another job.
    timer_.stop();
    const QString error = package_->finish() ? QString() : package_->error();
    package_.reset();
    emit finished(error);
}

} // namespace vestra
