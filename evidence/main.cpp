// vestra-evidence: a door's evidence of a moment, in one checkable folder.
#include "common/command_line_time.h"
#include "common/paths.h"
#include "common/program_options.h"
#include "common/site_folder.h"
#include "common/terminal.h"
#include "evidence/evidence_package.h"
#include "station/cards/card_registry.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// Goes into both options as their default text; the usage and help texts spell the 30 out
// themselves and must be changed along with it.
constexpr int kDefaultSeconds = 30;
// Larger than the job's kFramesPerTick, as no window has to stay responsive between steps here.
constexpr int kFramesPerStep = 100;

// Seconds of an option: a whole number from 0 to a day.
std::optional<int> seconds_value(const QString &text)
{
    // toInt returns 0 for a text that is no number, so only ok tells "abc" from a real 0.
    bool ok = false;
    const int seconds = text.toInt(&ok);
    if (!ok || seconds < 0 || seconds > 24 * 60 * 60)
        return std::nullopt;
    return seconds;
}

// The export's progress line, on a terminal only.
void show_progress(int per_mille, bool last)
{
    // The carriage return goes back to the start of the line, so each call overwrites the one
    // before, and the fixed width of the number leaves no old digits behind. Only the last call
    // ends the line.
    std::fprintf(stderr, "\rvestra-evidence: recording.avi %3d%%%s", per_mille / 10,
                 last ? "\n" : "");
}

} // namespace

// Exits with 2 when prepare() refuses and nothing was written, with 1 when a later stage fails and
// the folder may be partly filled, and with 0 for a complete package.
int main(int argc, char **argv)
{
    vestra::ProgramOptions options(
        QStringLiteral("vestra-evidence"),
        QStringLiteral("usage: vestra-evidence PARAMFILE \"YYYY-MM-DD HH:MM:SS\" OUTDIR "
                       "[--before S] [--after S]\n"
                       "Gathers a door's log lines, swipe photos, event clips and full-time "
                       "recording\nfrom S seconds before to S seconds after a moment (30 and 30) "
                       "into OUTDIR,\nwhich must be new or empty, with README.txt and SHA256SUMS."),
        vestra::ProgramOptions::Arguments::words);
    const QCommandLineOption before(QStringLiteral("before"),
                                    QStringLiteral("Seconds before the moment (30)."),
                                    QStringLiteral("S"), QString::number(kDefaultSeconds));
    const QCommandLineOption after(QStringLiteral("after"),
                                   QStringLiteral("Seconds after the moment (30)."),
                                   QStringLiteral("S"), QString::number(kDefaultSeconds));
    // Both options have to be known before process() reads the arguments.
    options.add(before);
    options.add(after);
    options.process(argc, argv);
    QCoreApplication app(argc, argv);

    const QStringList words = options.words();
    // The code below counts on fail() not returning: it takes words[0] to words[2] and the values
    // of the optionals without another check.
    if (words.size() != 3)
        options.fail(QStringLiteral("expected PARAMFILE, a time and OUTDIR"));
    const std::optional<QDateTime> at = vestra::parse_command_line_time(words[1]);
    if (!at)
        options.fail(
            QStringLiteral("\"%1\" is no time of the form YYYY-MM-DD HH:MM:SS").arg(words[1]));
    const std::optional<int> before_s = seconds_value(options.value(before));
    const std::optional<int> after_s = seconds_value(options.value(after));
    if (!before_s || !after_s)
        options.fail(QStringLiteral("--before and --after take whole seconds from 0 to 86400"));

    // The braces fill EvidenceRequest and its window by position, so their order must follow the
    // fields as declared: parameter file, window, output folder, card file.
    vestra::EvidencePackage package(
        {words[0],
         {*at, *before_s, *after_s},
         words[2],
         vestra::join_path(vestra::site_folder(), vestra::CardRegistry::kFileName)});
    const auto stop = [](const QString &why, int code) {
        std::fprintf(stderr, "vestra-evidence: %s\n", qPrintable(why));
        return code;
    };
    if (!package.prepare())
        return stop(package.error(), 2);
    if (!package.start())
        return stop(package.error(), 1);
    const bool terminal = vestra::stderr_is_terminal();
    int shown = -1;
    // Stays false when the first step already has nothing more to do, as without a recording; then
    // no progress line was begun and none needs ending.
    bool converting = false;
    while (package.step(kFramesPerStep)) {
        converting = true;
        const int per_mille = package.progress_per_mille();
        // Per mille are compared as whole percent, so a line is printed only when the number
        // changes: after 451, a value of 457 prints nothing and 460 prints 46%.
        if (terminal && per_mille / 10 != shown / 10) {
            show_progress(per_mille, false);
            shown = per_mille;
        }
    }
    // The last progress is printed once more with a line end, so that what follows starts on a new
    // line.
    if (terminal && converting)
        show_progress(package.progress_per_mille(), true);
    if (!package.finish())
        return stop(package.error(), 1);
    // The one added is README.txt, which the sums cover but the summary's files do not list: a
    // log, three photos and a recording make 5, reported as 6.
    std::printf("%s: %lld files, checked by SHA256SUMS\n", qPrintable(words[2]),
                static_cast<long long>(package.summary().files.size() + 1));
    return 0;
}
