#pragma once

#include <QDateTime>

namespace vestra {

// Every reading of the date or the time of day goes through the clock, so
// tests can stand anywhere in time without waiting or touching the system.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // The same instant as milliseconds since 1970 UTC: cheap, no time zone involved.
    virtual qint64 msecs_since_epoch() const { return now().toMSecsSinceEpoch(); }
};

// The clock in force: the system's, unless a test installed another.
const Clock &clock();
QDateTime current_time();
// For frequent readings that only measure time (watchdogs, per-packet stamps).
qint64 current_msecs_since_epoch();

// Installs clock for the lifetime of the guard; the previous one comes back
// when the guard is destroyed.
class ScopedClock
{
public:
    explicit ScopedClock(const Clock &clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;

private:
    const Clock *previous_;
};

// A clock that stands still until told to move.
class FakeClock : public Clock
{
public:
    explicit FakeClock(QDateTime start)
        : now_(std::move(start))
    {}
    QDateTime now() const override { return now_; }
    void set(const QDateTime &time) { now_ = time; }
    void advance_ms(qint64 ms) { now_ = now_.addMSecs(ms); }

private:
    QDateTime now_;
};

} // namespace vestra
