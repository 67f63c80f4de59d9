#pragma once

#include <QByteArray>

#include <optional>

namespace vestra {

// Cuts a byte stream into frames. TCP may deliver two frames in one read or
// one frame over two, so bytes are kept until a whole frame is there. A frame
// is taken by its length byte; bytes before a start byte are garbage; a
// frame that is too short or fails its XOR check is dropped by skipping its
// start byte and looking again inside it. A frame still waiting for its tail
// is given up the same way once the tail has not come within kTailWaitMs,
// so a stray start byte with a large length holds back the frames behind it
// only that long, while a frame whose data happens to look like the start of
// another (a card code 7E 04 FF ..) is never cut when it arrives in pieces.
class FrameAssembler
{
public:
    static constexpr qint64 kTailWaitMs = 500;

    void feed(const QByteArray &bytes);
    // The next whole valid frame, or nothing until more bytes come or the
    // pending frame's wait is over (the clock decides; call again later).
    std::optional<QByteArray> next_frame();
    // Bytes kept for a frame not yet complete.
    qsizetype pending() const { return buffer_.size() - start_; }
    void clear();

private:
    bool valid_frame_at(qsizetype pos) const;
    // True when the frame at start_ has waited for its tail long enough.
    bool tail_overdue();
    void compact();

    QByteArray buffer_;
    qsizetype start_ = 0;
    // Since when the frame at start_ has been waiting for its tail.
    std::optional<qint64> waiting_since_ms_;
};

} // namespace vestra
