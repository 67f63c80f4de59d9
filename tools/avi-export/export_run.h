#pragma once

#include "media/export/avi_export.h"

namespace vestra {

// Runs a started export to its end for a command-line tool: a progress line
// on a terminal, Ctrl-C (SIGINT) stops it with a playable file of what was
// written, and one JSON object on stdout tells the file, its frames, its
// size in KB and whether it was interrupted. Returns the exit code: 0 when
// the file is written, 2 (with one line on stderr) when a write failed.
int run_export(AviExport &job, const QString &out_path, const char *program);

// Prints the AVI-capable video encoders as one JSON object.
int print_avi_encoders();

} // namespace vestra
