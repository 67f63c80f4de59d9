#include "common/clock.h"

namespace vestra {
namespace {

class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    // Local time would look up the time zone (a file system call) on every reading.
    qint64 msecs_since_epoch() const override { return QDateTime::currentMSecsSinceEpoch(); }
};

const SystemClock system_clock;
const Clock *installed_clock = &system_clock;

} // namespace

const Clock &clock()
{
    return *installed_clock;
}

QDateTime current_time()
{
    return installed_clock->now();
}

qint64 current_msecs_since_epoch()
{
    return installed_clock->msecs_since_epoch();
}

ScopedClock::ScopedClock(const Clock &clock)
    : previous_(installed_clock)
{
    installed_clock = &clock;
}

ScopedClock::~ScopedClock()
{
    installed_clock = previous_;
}

} // namespace vestra
