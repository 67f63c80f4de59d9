#pragma once

#include <QByteArray>
#include <QStringList>

namespace vestra {

// Joins the recorded files of one stream into one clip: the header of the
// first file that opens, then the whole packets of every file in the order
// given (a damaged tail is left out). False, and out unchanged, when no file
// holds a packet.
bool join_clips(const QStringList &files, QByteArray &out);

} // namespace vestra
