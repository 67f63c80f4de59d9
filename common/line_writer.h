#pragma once

#include <QByteArray>

namespace vestra {

// Lines to an output that nobody may be reading, such as a program's
// standard output sent into a pipe: writing never waits. The descriptor is
// held in non-blocking mode for the writer's lifetime. A line that finds no
// room is dropped, and the next line that finds room is preceded by one
// saying how many were dropped; a line the output took only in part is
// finished before anything else, so no line is ever cut.
class LineWriter
{
public:
    static constexpr int kStandardOutput = 1;

    explicit LineWriter(int fd);
    ~LineWriter();
    LineWriter(const LineWriter &) = delete;
    LineWriter &operator=(const LineWriter &) = delete;

    // The line and a "\n"; dropped when there is no room for it now.
    void write_line(const QByteArray &line);
    // Lines dropped since the last report of them.
    qint64 dropped() const { return dropped_; }

    // The line that reports count dropped lines.
    static QByteArray dropped_line(qint64 count);

private:
    // Writes what fits of the unfinished line; true when none is left.
    bool finish_line();
    // Starts writing bytes; false, writing nothing, when there is no room.
    bool start_line(const QByteArray &bytes);

    int fd_;
    bool non_blocking_;
    QByteArray unfinished_;
    qint64 dropped_ = 0;
};

} // namespace vestra
