/*
 * Lays out a door's log and photo folders on disk, fills them, and writes a parameter file that
 * points to both. One table of swipes feeds the log lines as well as the photo names, so the two
 * agree on card and time. The date is read once at the start, so a run across midnight still puts
 * log and photos on the same day.
 */
#include "tools/form-preview/swipe_sample.h"

#include "common/clock.h"
#include "common/paths.h"
#include "common/text_file.h"
#include "doorparams/para_file.h"
#include "eventlog/log_line.h"
#include "swipeviewer/photo_files.h"
#include "swipeviewer/swipe_query.h"

#include <QDir>
#include <QImage>
#include <QPainter>

namespace vestra {
namespace {

// A camera-like picture of the door with the time burnt in.
void write_picture(const QString &path, const QString &stamp, int shade)
{
    QImage image(352, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient floor(0, 0, 0, 240);
    floor.setColorAt(0, QColor(90 + shade, 100 + shade, 110 + shade));
    floor.setColorAt(1, QColor(40, 45, 50));
    painter.fillRect(image.rect(), floor);
    painter.fillRect(120, 40, 110, 190, QColor(150, 110, 70));
    painter.setBrush(QColor(230, 200, 80));
    painter.drawEllipse(205, 135, 10, 10);
    // The figure is drawn after the door so that it can stand in front of it. Shade also shifts it
    // to the right: at 0 its body starts at x 70, at 40 it starts at x 110 and overlaps the door,
    // which begins at 120.
    painter.fillRect(70 + shade, 80, 40, 150, QColor(30, 30, 60));
    painter.setBrush(QColor(220, 180, 150));
    painter.drawEllipse(75 + shade, 50, 30, 32);
    painter.setPen(Qt::white);
    painter.drawText(8, 20, stamp);
    // Painting ends before the save, which reads the same image.
    painter.end();
    image.save(path, "JPEG");
}

} // namespace

QString write_swipe_sample(const QString &folder)
{
    const QString logs = join_path(folder, QStringLiteral("CardData"));
    const QString photos = join_path(folder, QStringLiteral("CardImage"));
    QDir().mkpath(from_native(logs));
    QDir().mkpath(from_native(photos));

    const QDate today = current_time().date();
    struct Swipe
    {
        QTime time;
        LogEvent event;
    };
    // Kept in time order, since the log lines are appended in the order of this table. The photos
    // below pick entries 0 and 1 by index, so a new swipe placed before them would move the photos
    // to other cards.
    const Swipe swipes[] = {
        {QTime(8, 1, 2),
         {QStringLiteral("0004212345"), QStringLiteral("王小明"), QStringLiteral("進")}},
        {QTime(8, 15, 40),
         {QStringLiteral("0000100000"), QStringLiteral("陳美玲"), QStringLiteral("進")}},
        {QTime(9, 0, 3),
         {QStringLiteral("0000000000"), QStringLiteral("密碼開門"), QStringLiteral("  ")}},
        {QTime(12, 5, 9),
         {QStringLiteral("0029812345"), QStringLiteral("Lee, Amy"), QStringLiteral("出")}},
        {QTime(13, 30, 0),
         {QStringLiteral("0029812345"), QStringLiteral("Lee, Amy"), QStringLiteral("進")}},
        {QTime(17, 30, 0),
         {QStringLiteral("0004212345"), QStringLiteral("王小明"), QStringLiteral("出")}},
    };
    const QString day_log = join_path(logs, daily_log_name(today));
    // Lines are appended, so a log left from an earlier run in the same folder has to go first, or
    // today's swipes would be listed twice.
    QFile::remove(from_native(day_log));
    for (const Swipe &swipe : swipes)
        append_text_line(from_native(day_log),
                         daily_log_line(QDateTime(today, swipe.time), swipe.event));
    // Today is passed over because its log is already complete and would gain an extra line. On
    // the 9th, for example, logs are written for days 2, 3, 16, 17 and 23.
    for (int day : {2, 3, 9, 16, 17, 23})
        if (day != today.day() && day <= today.daysInMonth())
            append_text_line(from_native(join_path(
                                 logs, daily_log_name(QDate(today.year(), today.month(), day)))),
                             daily_log_line(QDateTime(today, swipes[0].time), swipes[0].event));

    // Gives the part of the path that a swipe's photos share, built from the card number, date and
    // time of its log line. The single photo and the numbered frames each derive their own file
    // name from it.
    const auto base = [&](const Swipe &swipe) {
        return from_native(photo_base(photos, swipe.event.card_no, photo_date(today),
                                      swipe.time.toString(QStringLiteral("HHmmss"))));
    };
    write_picture(single_photo_path(base(swipes[0])), swipes[0].time.toString(), 0);
    // The stamps go back in time as the frame number rises: for the swipe at 08:15:40, frame 1
    // shows 08:15:44 and frame 5 shows 08:15:40. The growing shade makes the frames easy to tell
    // apart.
    for (int frame = 1; frame <= kHighestFrame; ++frame)
        write_picture(frame_path(base(swipes[1]), frame),
                      swipes[1].time.addSecs(5 - frame).toString(), frame * 8);

    DoorParameters params = DoorParameters::new_file_defaults();
    params.set_text(DoorSlot::location, QStringLiteral("大門"));
    params.set_text(DoorSlot::reader_data_folder, logs);
    params.set_text(DoorSlot::swipe_folder, photos);
    const QString door = join_path(folder, QStringLiteral("door1.zel"));
    para_write(from_native(door), params);
    return door;
}

} // namespace vestra
