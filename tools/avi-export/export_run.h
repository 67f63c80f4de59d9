#pragma once

#include "media/export/avi_export.h"

#include <QStringList>

#include <optional>

namespace vestra {

// Runs a started export to its end for a command-line tool: a progress line
// on a terminal, Ctrl-C (SIGINT) stops it with a playable file of what was
// written, and one JSON object on stdout tells the file, its frames, its
// size in KB and whether it was interrupted. Returns the exit code: 0 when
// the file is written, 2 (with one line on stderr) when a write failed.
int run_export(AviExport &job, const QString &out_path, const char *program);

// The encoders an export's command line names; empty for the coding as recorded.
struct ExportCodecs
{
    QString video;
    QString audio;
};

// Reads "[--video-codec NAME] [--audio-codec NAME]", in either order and each
// at most once; "copy" stands for the coding as recorded. Nothing when the
// options are anything else.
std::optional<ExportCodecs> parse_export_codecs(const QStringList &options);

// Why the sound encoder named cannot be used, or nothing when it can: it
// must be one of avi_audio_encoders(). (A video encoder is checked when the
// export opens it, since every export has pictures.)
std::optional<QString> unusable_audio_codec(const ExportCodecs &codecs);

// Prints the AVI-capable video and audio encoders as one JSON object.
int print_avi_encoders();

} // namespace vestra
