#pragma once

#include "station/message/message_codec.h"

#include <QByteArray>
#include <QList>

namespace vestra {

// A client's receive buffer: TCP may cut a message over several reads or
// join several in one, so bytes are kept until a message is whole. A message
// runs from "@" to CR LF "%" followed by "@" or the end of what has come. A
// buffer that starts with anything but "@", that ends in CR LF "%" CR LF (a
// trailing line end, which the message format refuses), or that grows past
// kMaxMessageBytes without a whole message is broken: the connection is closed.
class MessageBuffer
{
public:
    // Adds bytes and moves every whole message into messages. False when
    // the buffer is broken; the messages before the fault are still given.
    bool feed(const QByteArray &bytes, QList<QByteArray> &messages);
    qsizetype pending() const { return buffer_.size(); }

private:
    // End of the whole message at the front, or -1; broken is set for a
    // trailing line end.
    qsizetype message_end(bool &broken) const;

    QByteArray buffer_;
};

} // namespace vestra
