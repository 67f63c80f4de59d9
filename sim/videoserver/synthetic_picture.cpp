/*
 * Draws one test picture from its arguments alone, keeping no state between calls.
 */
#include "sim/videoserver/synthetic_picture.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace vestra {

QImage synthetic_picture(QSize size, const QString &door, const QDateTime &time, qint64 number)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(30, 60, 90));
    QPainter painter(&picture);
    const int bar_width = std::max(8, size.width() / 16);
    // At width 320 the bar is 20 wide and moves over 300 positions, so picture 80 puts it at 320 %
    // 300 = 20. The lower limit of 1 avoids a division by zero when the picture is no wider than
    // the bar.
    const int x = int(number * 4 % std::max(1, size.width() - bar_width));
    painter.fillRect(x, 0, bar_width, size.height(), QColor(200, 160, 40));
    QFont font = painter.font();
    font.setPixelSize(std::max(10, size.height() / 12));
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Each text has its own half of the height.
    const QRect top(8, 8, size.width() - 16, size.height() / 2 - 8);
    painter.drawText(top, Qt::AlignLeft | Qt::AlignTop, door);
    const QRect bottom(8, size.height() / 2, size.width() - 16, size.height() / 2 - 8);
    painter.drawText(bottom, Qt::AlignLeft | Qt::AlignBottom,
                     time.toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s));
    return picture;
}

} // namespace vestra
