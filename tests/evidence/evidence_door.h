#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vestra::testing {

// A door "Gate" on 2008-05-01 whose files are made without our writers: the
// parameter file, day log and card file as Python's cp950 codec writes them,
// photos and event clips from frames the ffmpeg tool encodes, and a
// full-time database from the byte tables of its control files holding
// 09:00:26 to 09:02:25, recorded at 2 frames a second.
class EvidenceDoor : public ::testing::Test
{
protected:
    void SetUp() override;

    QString door_file() const { return at(QStringLiteral("door.zel")); }
    QString site() const { return at(QStringLiteral("site")); }
    QString at(const QString &relative) const { return dir.filePath(relative); }
    // Every file below the door's folder by relative path, with its bytes.
    QMap<QString, QByteArray> door_files() const;

    // The day log's lines, as written.
    static const QByteArray kLine_090045, kLine_090046, kLine_090056, kLine_090100, kLine_090103,
        kLine_090106, kLine_090107, kLine_093000;

    QTemporaryDir dir;
};

} // namespace vestra::testing
