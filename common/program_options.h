#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

namespace vestra {

// The command line of every program and tool of the suite: --help,
// --version and --site DIR, besides the program's own options. It reads
// argv before the application object exists, so that --help and --version
// need no display.
class ProgramOptions
{
public:
    enum class Arguments {
        none,    // options only; any other argument is wrong
        command, // options first, then the program's own words, taken as they are
        words,   // the program's own words, with options before, between or after them
    };

    // usage: the lines --help prints before the options.
    ProgramOptions(QString name, QString usage, Arguments arguments = Arguments::none);

    void add(const QCommandLineOption &option);

    // Exits 0 after printing the help or the version, and 2 after one line
    // on stderr for a wrong argument; otherwise records --site.
    void process(int argc, char **argv);

    bool is_set(const QCommandLineOption &option) const;
    QString value(const QCommandLineOption &option) const;
    // The program's own words (Arguments::command and Arguments::words).
    QStringList words() const;

    // "NAME: why (see --help)" on stderr, then exit 2.
    [[noreturn]] void fail(const QString &why) const;

    // The suite's version, as --version prints it.
    static QString version();

private:
    QString name_;
    QString usage_;
    Arguments arguments_;
    QCommandLineParser parser_;
    QCommandLineOption help_;
    QCommandLineOption version_;
    QCommandLineOption site_;
};

} // namespace vestra
