#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

namespace vestra {

// A moving test picture: the door's name, the time, and a bar that sweeps
// across with the picture number so consecutive frames differ.
QImage synthetic_picture(QSize size, const QString &door, const QDateTime &time, qint64 number);

} // namespace vestra
