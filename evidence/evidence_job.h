#pragma once

#include "evidence/evidence_package.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace vestra {

// Makes a package on the event loop: the recording is converted a few
// frames at each timer tick, so a window stays responsive and shows how far
// it is.
class EvidenceJob : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTickIntervalMs = 0;
    static constexpr int kFramesPerTick = 25;

    explicit EvidenceJob(QObject *parent = nullptr);
    ~EvidenceJob() override;

    // Refuses (false, with why) what prepare() refuses; otherwise writes the
    // files and runs the recording on the timer, ending with finished().
    bool begin(const EvidenceRequest &request, QString *why);
    bool running() const { return timer_.isActive(); }
    // The timer's handler; tests call it themselves.
    void tick();

signals:
    void progress(int per_mille);
    // Empty error: the package is complete in the folder.
    void finished(const QString &error);

private:
    void end();

    std::unique_ptr<EvidencePackage> package_;
    QTimer timer_;
};

} // namespace vestra
