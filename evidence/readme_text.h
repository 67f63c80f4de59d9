#pragma once

#include "evidence/evidence_window.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vestra {

// What README.txt tells about a package.
struct PackageSummary
{
    QString door;     // the parameter file's name
    QString location; // the door's location
    EvidenceWindow window;
    QString computer; // the station's computer name
    QDateTime made;   // when the package was made

    struct Swipe
    {
        QDateTime when;
        QString card;
        QString holder; // empty when unknown
        QString what;   // the direction, or what opened the door
    };
    QList<Swipe> swipes;

    struct File
    {
        QString name; // relative to the package folder
        QString about;
    };
    QList<File> files;
    QStringList not_found; // one line for each kind of evidence missing
};

// The text of README.txt (to be saved as UTF-8).
QString readme_text(const PackageSummary &summary);

// What each kind of file is, as README.txt says it.
namespace package_file {
inline const QString kLog = QStringLiteral("log.txt");
inline const QString kRecording = QStringLiteral("recording.avi");
inline const QString kReadme = QStringLiteral("README.txt");
inline const QString kSums = QStringLiteral("SHA256SUMS");
} // namespace package_file

} // namespace vestra
