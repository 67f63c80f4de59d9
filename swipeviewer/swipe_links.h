#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace vestra {

// A sibling program to start and its arguments.
struct ProgramLaunch
{
    QString program;
    QStringList arguments;
    friend bool operator==(const ProgramLaunch &, const ProgramLaunch &) = default;
};

// What a selected swipe opens: the door's full-time recording in the record
// player from kLeadInSeconds before the swipe, or its event clip in the
// replayer. Nothing, with why set to what the viewer tells the user, when
// the parameter file cannot be read or nothing is there at that time.
std::optional<ProgramLaunch> recording_launch(const QString &parameter_file, const QDateTime &swipe,
                                              QString *why);
std::optional<ProgramLaunch> event_clip_launch(const QString &parameter_file,
                                               const QDateTime &swipe, QString *why);

// What the viewer says.
inline const QString kNoRecordingThen = QStringLiteral("此時間沒有全時錄影");
inline const QString kNoEventClipThen = QStringLiteral("此時間沒有事件錄影");
inline const QString kUnreadableParameters = QStringLiteral("參數檔案內容不正確");

} // namespace vestra
