#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>

namespace vestra {

// The swipe whose photo is on show.
struct PhotoKey
{
    QString date; // the queried day, YYMMDD
    QString time; // HHMMSS
    QString card;
    QString name;
    QString path; // the photo shown or being searched
};

// The row a photo is asked for, with its texts as listed.
struct SwipeRow
{
    QString time;
    QString card;
    QString name;
    QString direction;
};

// Finds the photo of a swipe and plays a frame sequence one frame a second,
// from the highest frame present down to frame 1, skipping missing frames.
// A single photo wins over a sequence.
class PhotoShow : public QObject
{
    Q_OBJECT

public:
    static constexpr int kFrameIntervalMs = 1000;
    static const QString kSinglePhoto; // "刷卡照相"
    static const QString kSequence;    // "動態播放"
    static const QString kSequenceEnd; // "播放結束"
    static const QString kNoPhoto;     // "影像不存在"

    explicit PhotoShow(QObject *parent = nullptr);

    // Looks up the photo of row, a swipe of day (YYMMDD), in swipe_folder.
    void show(const QString &swipe_folder, const QString &day, const SwipeRow &row);
    // The frame timer's handler.
    void on_timer();

    QTimer &timer() { return timer_; }
    bool playing() const { return timer_.isActive(); }
    const PhotoKey &key() const { return key_; }
    // The picture to show; empty for the placeholder.
    QString picture() const { return found_ ? key_.path : QString(); }
    // The status line: empty, or kNoPhoto.
    const QString &status() const { return status_; }
    // Date and time, card, name and direction, kind of picture.
    const std::array<QString, 4> &details() const { return details_; }

signals:
    void changed();

private:
    QString base_;
    PhotoKey key_;
    bool found_ = false;
    QString status_;
    std::array<QString, 4> details_;
    QTimer timer_;
};

// A listed time "H:MM:SS" as HHMMSS; a text that is no time stays as it is,
// so that it finds no photo rather than another swipe's.
QString photo_time(const QString &listed_time);

} // namespace vestra
