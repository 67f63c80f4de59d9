#include "media/playback/event_loop_wait.h"

#include <QEventLoop>

#include <thread>

namespace vestra {

void run_while_events_turn(const std::function<void()> &work)
{
    QEventLoop loop;
    // A quit posted before exec() starts still ends it: exec() takes it from the queue.
    std::thread worker([&work, &loop] {
        work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
}

} // namespace vestra
