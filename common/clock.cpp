#include "common/clock.h"

namespace vestra {
namespace {

class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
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
