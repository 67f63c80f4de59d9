#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSize>
#include <QString>

namespace vestra::testing {

// When the simulator's first recorded picture is stamped (UTC stamps).
QDateTime simulator_start();

// Records pictures from an in-process video server streaming over loopback,
// its clock stepping 1000 / rate ms per picture, and writes the received
// stream to path as a clip. An empty result, or why it failed.
QString record_simulator_clip(const QString &path, int pictures, int rate,
                              QSize size = QSize(176, 144));

// The simulator's stream as received: its header boxes, then its packets,
// taken in bursts of pictures that each begin at their own (UTC) time.
struct RecordedStream
{
    QByteArray header;
    QList<QByteArray> packets;
    QString error;
};
struct Burst
{
    QDateTime start;
    int pictures = 0;
    int input_levels = 0;  // bit k = input k + 1 on during the burst
    int motion_window = 0; // the window (1-3) triggered during the burst, 0 none
};
RecordedStream record_simulator_stream(const QList<Burst> &bursts, int rate,
                                       QSize size = QSize(176, 144));

// A jpeg clip built from frames the ffmpeg tool encodes: frame n is a flat grey
// of luma 16 + 11 n, stamped start_s + n / rate (local time). Empty, or why it failed.
QString ffmpeg_grey_ramp_clip(const QString &path, int frames, int rate, quint32 start_s);

} // namespace vestra::testing
