/*
 * Runs an AVI export to its end or until Ctrl-C, and handles the codec options that go with it.
 * Progress and errors go to stderr and the result goes to stdout as one JSON line, so a calling
 * program can read stdout alone.
 */
#include "tools/avi-export/export_run.h"

#include "common/terminal.h"
#include "media/export/avi_encoders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <csignal>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

std::atomic<bool> stop_asked{false};

// Little is allowed inside a signal handler, so it just sets an atomic flag that the export loop
// reads between steps.
extern "C" void ask_stop(int)
{
    stop_asked = true;
}

void print_json(const QJsonObject &object)
{
    std::fputs(QJsonDocument(object).toJson(QJsonDocument::Compact).append('\n').constData(),
               stdout);
}

} // namespace

// Returns 2 if the job reports an error and 0 otherwise; a stop by Ctrl-C alone does not change
// the exit code.
int run_export(AviExport &job, const QString &out_path, const char *program)
{
    // Cleared before the handler is set, or a Ctrl-C from an earlier run would stop this one
    // before its first step.
    stop_asked = false;
    const auto previous = std::signal(SIGINT, ask_stop);
    const bool terminal = stderr_is_terminal();
    // No progress equals -1, so 0% is printed too; after that a line is drawn only when the whole
    // percentage changes.
    int shown = -1;
    while (!stop_asked && job.step()) {
        const int progress = job.progress_per_mille() / 10;
        if (terminal && progress != shown) {
            std::fprintf(stderr, "\r%s: %3d%%  %lld frames", program, progress,
                         static_cast<long long>(job.frames()));
            shown = progress;
        }
    }
    job.finish();
    // Restored after finish(), so a Ctrl-C while the file is being completed still only sets the
    // flag.
    std::signal(SIGINT, previous);
    if (terminal)
        std::fprintf(stderr, "\r%s: %3d%%  %lld frames\n", program, job.progress_per_mille() / 10,
                     static_cast<long long>(job.frames()));
    // A failed write keeps what was written, but the export did not succeed.
    if (!job.error().isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", program, qPrintable(job.error()));
        return 2;
    }
    print_json({{u"file"_s, out_path},
                {u"frames"_s, job.frames()},
                {u"frame_rate"_s, job.frame_rate()},
                {u"size_kb"_s, job.size_kb()},
                {u"interrupted"_s, job.interrupted()}});
    return 0;
}

// Options come in pairs of name and value. An unknown name, a repeated one or a missing value
// gives nullopt; an empty list gives the default codecs.
std::optional<ExportCodecs> parse_export_codecs(const QStringList &options)
{
    ExportCodecs codecs;
    bool video_named = false;
    bool audio_named = false;
    for (qsizetype i = 0; i < options.size(); i += 2) {
        const bool video = options[i] == u"--video-codec";
        const bool audio = options[i] == u"--audio-codec";
        bool &named = video ? video_named : audio_named;
        if ((!video && !audio) || named || i + 1 >= options.size())
            return std::nullopt;
        named = true;
        // "copy" is stored as an empty name, which unusable_audio_codec accepts without a search.
        const QString name = options[i + 1] == u"copy" ? QString() : options[i + 1];
        (video ? codecs.video : codecs.audio) = name;
    }
    return codecs;
}

// Returns the message to show, or nullopt when the audio codec can be used. The video name is not
// looked at.
std::optional<QString> unusable_audio_codec(const ExportCodecs &codecs)
{
    if (codecs.audio.isEmpty())
        return std::nullopt;
    for (const AviEncoder &encoder : avi_audio_encoders()) {
        if (encoder.name == codecs.audio)
            return std::nullopt;
    }
    return u"no AVI audio encoder named %1 (avi-encoders lists them)"_s.arg(codecs.audio);
}

int print_avi_encoders()
{
    const auto listed = [](const QList<AviEncoder> &encoders) {
        QJsonArray list;
        for (const AviEncoder &encoder : encoders)
            list.append(
                QJsonObject{{u"name"_s, encoder.name}, {u"description"_s, encoder.description}});
        return list;
    };
    print_json({{u"video_encoders"_s, listed(avi_video_encoders())},
                {u"audio_encoders"_s, listed(avi_audio_encoders())}});
    return 0;
}

} // namespace vestra
