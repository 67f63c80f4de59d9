#pragma once

#include <QFile>

namespace vestra {

// Reads length bytes at offset of an open file in one system call, leaving
// the file position alone; the byte count read, or -1. Readers that hop over
// large stretches of a file (the clip scan) pay one call per hop this way.
qint64 read_at_offset(QFile &file, qint64 offset, char *data, qint64 length);

} // namespace vestra
