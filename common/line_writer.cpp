/*
 * Passes lines to a descriptor without waiting and holds back at most one partly written line. A
 * new line goes out only after that remainder and then the report of earlier drops; when either
 * finds no room, the new line is dropped and counted.
 */
#include "common/line_writer.h"

#include "common/output_without_waiting.h"

#include <QStringBuilder>

namespace vestra {

LineWriter::LineWriter(int fd)
    : fd_(fd)
    , non_blocking_(begin_writing_without_waiting(fd))
{}

LineWriter::~LineWriter()
{
    // Whoever shares the descriptor after us expects it as it was.
    if (non_blocking_)
        end_writing_without_waiting(fd_);
}

QByteArray LineWriter::dropped_line(qint64 count)
{
    return QByteArray("-- ") + QByteArray::number(count)
           + " lines dropped: the output was not being read --";
}

void LineWriter::write_line(const QByteArray &line)
{
    if (!finish_line()) {
        ++dropped_;
        return;
    }
    if (dropped_ > 0) {
        if (!start_line(dropped_line(dropped_) + '\n')) {
            ++dropped_;
            return;
        }
        // The count restarts once the report has begun, as its rest waits in unfinished_. If the
        // report went out only in part, the new line is dropped and becomes the first of the next
        // count.
        dropped_ = 0;
    }
    if (!start_line(line + '\n'))
        ++dropped_;
}

bool LineWriter::finish_line()
{
    if (unfinished_.isEmpty())
        return true;
    const qint64 written = write_what_fits(fd_, unfinished_.constData(), unfinished_.size());
    if (written > 0)
        unfinished_.remove(0, written);
    return unfinished_.isEmpty();
}

bool LineWriter::start_line(const QByteArray &bytes)
{
    if (!unfinished_.isEmpty())
        return false;
    const qint64 written = write_what_fits(fd_, bytes.constData(), bytes.size());
    if (written <= 0)
        return false;
    unfinished_ = bytes.mid(written);
    return true;
}

} // namespace vestra
