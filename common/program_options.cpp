/*
 * Parses a program's command line and answers the standard options itself. The constructor
 * registers those options, add() must bring in the program's own before process() runs, and
 * is_set(), value() and words() then read the parsed result. A --site value is handed to the site
 * folder code, so process() has to come before the first use of that folder.
 */
#include "common/program_options.h"

#include "common/site_folder.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace vestra {

ProgramOptions::ProgramOptions(QString name, QString usage, Arguments arguments)
    : name_(std::move(name))
    , usage_(std::move(usage))
    , arguments_(arguments)
    , help_({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help."))
    , version_(QStringLiteral("version"), QStringLiteral("Shows the version."))
    , site_(QStringLiteral("site"),
            QStringLiteral("Keeps the site's files in DIR (default: VESTRA_SITE, else the program "
                           "folder when writable, else $XDG_DATA_HOME/vestra)."),
            QStringLiteral("DIR"))
{
    parser_.addOptions({help_, version_, site_});
    // Parsing of options stops at the first plain word, so in "--site D run --fast" the word
    // --fast is left for the command.
    if (arguments_ == Arguments::command)
        parser_.setOptionsAfterPositionalArgumentsMode(
            QCommandLineParser::ParseAsPositionalArguments);
    QCoreApplication::setApplicationName(name_);
    QCoreApplication::setApplicationVersion(version());
}

void ProgramOptions::add(const QCommandLineOption &option)
{
    parser_.addOption(option);
}

void ProgramOptions::process(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // parse() only reports errors, so the exit code and the message stay with fail(). It runs
    // before the help check: an unknown option is an error even beside --help.
    if (!parser_.parse(arguments))
        fail(parser_.errorText());
    if (parser_.isSet(help_)) {
        // Qt's first line ("Usage: NAME [options]") gives way to the program's own.
        const QString text = parser_.helpText();
        // Everything after the first line break is kept. Without a line break indexOf() gives -1,
        // and mid(0) keeps the whole text.
        std::fputs(qPrintable(QString(usage_ + u'\n' + text.mid(text.indexOf(u'\n') + 1))), stdout);
        std::exit(0);
    }
    if (parser_.isSet(version_)) {
        std::printf("%s %s\n", qPrintable(name_), qPrintable(version()));
        std::exit(0);
    }
    // Checked after help and version, so "--help extra" still prints the help.
    if (arguments_ == Arguments::none && !parser_.positionalArguments().isEmpty())
        fail(QStringLiteral("unexpected argument \"%1\"").arg(parser_.positionalArguments()[0]));
    if (parser_.isSet(site_))
        choose_site_folder(parser_.value(site_));
}

bool ProgramOptions::is_set(const QCommandLineOption &option) const
{
    return parser_.isSet(option);
}

QString ProgramOptions::value(const QCommandLineOption &option) const
{
    return parser_.value(option);
}

QStringList ProgramOptions::words() const
{
    return parser_.positionalArguments();
}

void ProgramOptions::fail(const QString &why) const
{
    std::fprintf(stderr, "%s: %s (see --help)\n", qPrintable(name_), qPrintable(why));
    // Ends the process here, so code after a call to fail() may rely on the check that led to it.
    std::exit(2);
}

QString ProgramOptions::version()
{
    return QStringLiteral(VESTRA_VERSION);
}

} // namespace vestra
