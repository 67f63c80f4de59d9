#pragma once

#include "common/clock.h"
#include "media/playback/playback_ctrl.h"
#include "media/present/silent_audio_output.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vestra::testing {

// Writes a new location of the database holding the stream as one recording.
// Empty, or why it failed.
QString write_location(const QString &database, const QString &location, const QByteArray &header,
                       const QList<QByteArray> &packets);

// 2024-03-07 10:minute:second UTC, and the same wall-clock time as recorded (local).
QDateTime utc(int minute, int second);
std::uint32_t local_s(int minute, int second);
TimeParts local_parts(int minute, int second);

// A location "Yard" recorded by the database writer from the simulator at 5
// pictures a second: 2 s quiet, 2 s with input 2 on, 2 s with motion in window
// 3, 2 s with inputs 1 and 4 on, and, in a recording of its own a minute later, 2 s
// quiet. The control has it open with its segment chosen.
class YardDatabase : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static QTemporaryDir *folder;
    FakeClock clock{QDateTime(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC)};
    ScopedClock use_clock{clock};
    PlaybackCtrl ctrl{std::make_unique<SilentAudioOutput>()};
};

} // namespace vestra::testing
