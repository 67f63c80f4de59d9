#include "station/message/message_buffer.h"

namespace vestra {

qsizetype MessageBuffer::message_end(bool &broken) const
{
    for (qsizetype i = buffer_.indexOf("\r\n%", 1); i >= 0; i = buffer_.indexOf("\r\n%", i + 1)) {
        const qsizetype end = i + 3;
        if (end == buffer_.size() || buffer_[end] == '@')
            return end;
        // A "%" line inside the message is a field; one followed by nothing
        // but a line end is the message's end with a line end after it.
        if (buffer_.mid(end) == "\r\n") {
            broken = true;
            return -1;
        }
    }
    return -1;
}

bool MessageBuffer::feed(const QByteArray &bytes, QList<QByteArray> &messages)
{
    buffer_.append(bytes);
    while (!buffer_.isEmpty()) {
        if (buffer_[0] != '@')
            return false;
        bool broken = false;
        const qsizetype end = message_end(broken);
        if (broken)
            return false;
        if (end < 0)
            return buffer_.size() <= kMaxMessageBytes;
        messages.append(buffer_.left(end));
        buffer_.remove(0, end);
    }
    return true;
}

} // namespace vestra
