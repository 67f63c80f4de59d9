/*
 * Turns a selected swipe into a picture path and texts, then steps through a frame sequence on a
 * timer. show() rebuilds key, base and texts and decides whether the timer runs; on_timer() moves
 * key_.path along the same base_, so the path itself holds the playback position. changed() goes
 * out once the new state is complete.
 */
#include "swipeviewer/photo_show.h"

#include "swipeviewer/photo_files.h"

#include <QTime>

namespace vestra {

const QString PhotoShow::kSinglePhoto = QStringLiteral("刷卡照相");
const QString PhotoShow::kSequence = QStringLiteral("動態播放");
const QString PhotoShow::kSequenceEnd = QStringLiteral("播放結束");
const QString PhotoShow::kNoPhoto = QStringLiteral("影像不存在");

QString photo_time(const QString &listed_time)
{
    // "8:05:09" becomes "080509".
    const QTime time = QTime::fromString(listed_time.trimmed(), QStringLiteral("H:m:s"));
    return time.isValid() ? time.toString(QStringLiteral("HHmmss")) : listed_time;
}

PhotoShow::PhotoShow(QObject *parent)
    : QObject(parent)
{
    timer_.setObjectName(QStringLiteral("Timer1"));
    timer_.setInterval(kFrameIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &PhotoShow::on_timer);
}

void PhotoShow::show(const QString &swipe_folder, const QString &day, const SwipeRow &row)
{
    // Stopped first, or a sequence of the previous row would play on when this row has a single
    // photo or none.
    timer_.stop();
    key_.date = day;
    key_.time = photo_time(row.time);
    key_.card = row.card;
    key_.name = row.name;
    base_ = photo_base(swipe_folder, key_.card, key_.date, key_.time);

    QString kind;
    if (photo_exists(single_photo_path(base_))) {
        key_.path = single_photo_path(base_);
        kind = kSinglePhoto;
    } else if (const std::optional<int> frame = highest_frame_below(base_, kHighestFrame + 1)) {
        // The bound passed is exclusive, hence kHighestFrame + 1: frame 5 is looked for too.
        key_.path = frame_path(base_, *frame);
        kind = kSequence;
    } else {
        // picture() turns empty through found_, although key_.path still holds what an earlier row
        // left there.
        found_ = false;
        status_ = kNoPhoto;
        details_ = {};
        emit changed();
        return;
    }
    found_ = true;
    status_.clear();
    details_ = {key_.date + u' ' + row.time, row.card,
                row.name + QStringLiteral("--") + row.direction, kind};
    if (kind == kSequence)
        timer_.start();
    emit changed();
}

void PhotoShow::on_timer()
{
    const std::optional<int> shown = frame_number(key_.path);
    // A frame removed under our feet: wait for it to come back or for another row.
    if (!shown || !photo_exists(key_.path))
        return;
    const std::optional<int> next = highest_frame_below(base_, *shown);
    if (next)
        key_.path = frame_path(base_, *next);
    // With frames 5, 3 and 1 present the ticks show 3, then 1, and stop there at once. Without a
    // lower frame the sequence ends on the one already shown.
    if (!next || *next == 1) {
        timer_.stop();
        details_[3] = kSequenceEnd;
    }
    emit changed();
}

} // namespace vestra
