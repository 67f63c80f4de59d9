#pragma once

#include <QByteArray>

#include <optional>

namespace vestra {

// Cuts a byte stream into frames. TCP may deliver two frames in one read or
// one frame over two, so bytes are kept until a whole frame is there. A frame
// is taken by its length byte; bytes before a start byte are garbage; a
// frame that is too short or fails its XOR check is dropped by skipping its
// start byte and looking for the next one. A frame still waiting for its
// tail is given up as soon as a complete valid frame starts inside it, so a
// stray start byte with a large length cannot hold back the frames behind it.
class FrameAssembler
{
public:
    void feed(const QByteArray &bytes);
    // The next whole valid frame, or nothing until more bytes come.
    std::optional<QByteArray> next_frame();
    // Bytes kept for a frame not yet complete.
    qsizetype pending() const { return buffer_.size() - start_; }
    void clear();

private:
    bool valid_frame_at(qsizetype pos) const;
    bool valid_frame_after(qsizetype pos, qsizetype &found) const;
    void compact();

    QByteArray buffer_;
    qsizetype start_ = 0;
};

} // namespace vestra
