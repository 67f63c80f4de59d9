/*
 * Joins and converts paths, and answers which folders the program runs from and works in. A folder
 * given to set_program_folder() is kept in one static string and wins over the application's own
 * folder while it is not empty.
 */
#include "common/paths.h"

#include <QCoreApplication>
#include <QDir>

namespace vestra {

QString join_path(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    const QChar separator = QDir::separator();
    // "/" is tested besides the native separator: "data/" and "a.txt" give "data/a.txt" on Windows
    // too.
    if (folder.endsWith(separator) || folder.endsWith(u'/'))
        return folder + name;
    return folder + separator + name;
}

QString to_native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString from_native(const QString &path)
{
    return QDir::fromNativeSeparators(path);
}

namespace {
QString &program_folder_override()
{
    static QString folder;
    return folder;
}
} // namespace

QString program_folder()
{
    if (!program_folder_override().isEmpty())
        return program_folder_override();
    return to_native(QCoreApplication::applicationDirPath());
}

void set_program_folder(const QString &folder)
{
    program_folder_override() = to_native(folder);
}

QString working_folder()
{
    return to_native(QDir::currentPath());
}

} // namespace vestra
