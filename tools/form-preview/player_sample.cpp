/*
 * Records three short clips from a simulated video server through the live-video control, then
 * writes a door file that names the folder they went to. A fake clock is set to each recording's
 * start and moved on after each picture, so two minutes of recording need not take two minutes.
 * The loop sends one picture, waits until data for it has arrived, and only then sends the next.
 */
#include "tools/form-preview/player_sample.h"

#include "common/clock.h"
#include "common/paths.h"
#include "doorparams/para_file.h"
#include "media/live/live_video_ctrl.h"
#include "sim/videoserver/video_server_simulator.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

constexpr int rate = 5; // pictures a second

// Runs the event loop until done() holds, so that network traffic and signals get through while
// the caller waits. The ten-second limit counts real time, which the fake clock does not move.
bool wait_for(const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

struct Recording
{
    QTime start;
    int seconds;
    // The end second is left out: 8 to 16 keeps the input on during seconds 8 to 15. The default
    // of -1 to -1 matches no second.
    int input_from = -1, input_to = -1; // input 1 on in that second range
    int motion_from = -1, motion_to = -1;
};

} // namespace

QString player_sample_door(QString *error)
{
    static QTemporaryDir folder;
    const QString db = join_path(to_native(folder.path()), u"fulltime"_s);
    FakeClock clock(QDateTime(QDate(2024, 3, 7), QTime(9, 0), Qt::UTC));
    // Declared before the simulator and the control, so the fake clock is in place when they are
    // built and is still there when they are destroyed.
    const ScopedClock use_clock(clock);
    VideoServerSimulator simulator;
    VideoServer *server =
        simulator.add_server({u"Door"_s, 0, "mp4v", QSize(352, 240), rate, {}, {}, {}}, error);
    if (!server)
        return {};
    LiveVideoCtrl live;
    live.set_remote_address(u"127.0.0.1"_s);
    live.set_web_port(server->port());
    live.set_channel(1);
    qint64 received = 0;
    QObject::connect(&live, &LiveVideoCtrl::media_data, [&received] { ++received; });
    live.connect();
    if (!wait_for([&] { return server->stream_count() == 1; })) {
        *error = u"the simulator took no stream"_s;
        return {};
    }
    live.record_folder(from_native(db));
    live.record_name(u"Door"_s);
    const Recording recordings[] = {
        {QTime(9, 0, 0), 50}, {QTime(9, 4, 0), 40, 8, 16, 22, 30}, {QTime(9, 9, 30), 30}};
    for (const Recording &r : recordings) {
        clock.set(QDateTime(QDate(2024, 3, 7), r.start, Qt::UTC));
        if (!live.start_record(3)) {
            *error = live.record_error();
            return {};
        }
        // Runs one picture past the last full interval, so that the recording spans its whole
        // length: 50 seconds at 5 a second makes 251 pictures, the last one at second 50.
        for (int picture = 0; picture <= r.seconds * rate; ++picture) {
            const int second = picture / rate;
            server->set_input(1, second >= r.input_from && second < r.input_to);
            server->set_motion(
                1, MotionWindow{second >= r.motion_from && second < r.motion_to, 20, {}});
            // Noted before the tick, so that data arriving during the tick counts too. Read
            // afterwards, it could leave the wait below looking for data that never comes.
            const qint64 before = received;
            server->tick();
            clock.advance_ms(1000 / rate);
            if (!wait_for([&] { return received > before; })) {
                *error = u"the simulator's stream stopped"_s;
                return {};
            }
        }
        live.stop_record();
    }
    live.close_record();
    live.disconnect();

    DoorParameters params = DoorParameters::new_file_defaults();
    params.set_text(DoorSlot::location, u"大門"_s);
    params.set_text(DoorSlot::fulltime_folder, db);
    const QString door = join_path(to_native(folder.path()), u"door1.zel"_s);
    if (!para_write(from_native(door), params, error))
        return {};
    return door;
}

} // namespace vestra
