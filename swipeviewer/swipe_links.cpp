/*
 * Decides which sibling program can open a swipe's video and with which arguments, but starts
 * nothing itself. Both launch functions read the door's parameters through door_of(), then look
 * for a recording at the swipe's time, and give a launch only when both steps succeed.
 */
#include "swipeviewer/swipe_links.h"

#include "common/command_line_time.h"
#include "doorparams/para_file.h"
#include "evidence/door_media_files.h"
#include "evidence/recorded_files.h"

namespace vestra {
namespace {

// why must point to a string, since a failure writes to it; on success it is left as it was.
std::optional<DoorParameters> door_of(const QString &parameter_file, QString *why)
{
    DoorParameters params;
    if (!para_read(parameter_file, params, kPlayerSlotCount)) {
        *why = kUnreadableParameters;
        return std::nullopt;
    }
    return params;
}

} // namespace

std::optional<ProgramLaunch> recording_launch(const QString &parameter_file, const QDateTime &swipe,
                                              QString *why)
{
    const std::optional<DoorParameters> door = door_of(parameter_file, why);
    if (!door)
        return std::nullopt;
    // This text is not passed on: a failed lookup and an empty list both end as kNoRecordingThen.
    QString problem;
    const std::optional<QStringList> files = recorded_files_in_window(
        door->fulltime_folder(), door->location(), {swipe, kLeadInSeconds, 0}, &problem);
    if (!files || files->isEmpty()) {
        *why = kNoRecordingThen;
        return std::nullopt;
    }
    // The files found only prove that there is something to play; the player is given the
    // parameter file and the time.
    return ProgramLaunch{QStringLiteral("zeleventplayer"),
                         {parameter_file, QStringLiteral("--at"), command_line_time(swipe)}};
}

std::optional<ProgramLaunch> event_clip_launch(const QString &parameter_file,
                                               const QDateTime &swipe, QString *why)
{
    const std::optional<DoorParameters> door = door_of(parameter_file, why);
    if (!door)
        return std::nullopt;
    const std::optional<QString> clip = event_clip_for_swipe(door->event_folder(), swipe);
    if (!clip) {
        *why = kNoEventClipThen;
        return std::nullopt;
    }
    return ProgramLaunch{QStringLiteral("vestra-replay"), {QStringLiteral("--clip"), *clip}};
}

} // namespace vestra
