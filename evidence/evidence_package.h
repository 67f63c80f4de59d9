#pragma once

#include "doorparams/door_parameters.h"
#include "evidence/evidence_window.h"
#include "evidence/log_excerpt.h"
#include "evidence/readme_text.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace vestra {

class AviExport;

// What a package is asked for.
struct EvidenceRequest
{
    QString parameter_file;
    EvidenceWindow window;
    QString out_folder; // new or empty
    QString card_file;  // the station's card file, for holders a log line does not name
};

// Gathers a door's evidence of a window into one folder: the log lines, the
// swipe photos, the event clips, the full-time recording as AVI (its frames
// copied), README.txt and SHA256SUMS. Nothing outside the folder changes.
// It works in steps, so that a window can convert the recording on a timer:
//
//     EvidencePackage package(request);
//     if (!package.prepare()) ... refused: package.error(), nothing written
//     if (!package.start()) ... package.error()
//     while (package.step()) show(package.progress_per_mille());
//     if (!package.finish()) ... package.error()
class EvidencePackage
{
public:
    explicit EvidencePackage(EvidenceRequest request);
    ~EvidencePackage();
    EvidencePackage(const EvidencePackage &) = delete;
    EvidencePackage &operator=(const EvidencePackage &) = delete;

    // Reads the door's parameter file and finds what exists in the window.
    // False, with error(), when the file cannot be read, the folder is
    // neither new nor empty, or nothing at all exists; nothing is written then.
    bool prepare();
    // Creates the folder, writes the log lines, copies photos and clips and
    // starts the recording's export. False, with error(), on a failed write.
    bool start();
    // Converts up to max_frames more of the recording; false when it is done.
    bool step(int max_frames = 100);
    // 0 to 1000 through the recording.
    int progress_per_mille() const;
    // Ends the recording, writes README.txt and SHA256SUMS.
    bool finish();

    const QString &error() const { return error_; }
    const PackageSummary &summary() const { return summary_; }

private:
    bool fail(const QString &why);
    bool copy_into(const QString &folder, const QStringList &names, const QString &about);
    void start_recording();

    EvidenceRequest request_;
    DoorParameters params_;
    LogExcerpt log_;
    QStringList photos_;
    QStringList clips_;
    QStringList recorded_;
    QString recording_problem_;
    std::unique_ptr<AviExport> export_;
    PackageSummary summary_;
    QString error_;
};

} // namespace vestra
