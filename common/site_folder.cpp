/*
 * Decides where the process keeps its files and remembers the answer. The first site_folder() call
 * gathers the facts, applies the order of decide_site_folder() and creates the folder; later calls
 * return the stored path. An option given through choose_site_folder() drops that stored path.
 */
#include "common/site_folder.h"

#include "common/paths.h"
#include "common/resource_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vestra {
namespace {

struct SiteState
{
    // An empty option counts as not given, and an empty folder as not decided yet.
    QString option;
    QString folder;
};

SiteState &state()
{
    static SiteState site;
    return site;
}

SiteFacts real_facts()
{
    SiteFacts facts;
    facts.option = state().option;
    facts.environment = qEnvironmentVariable("VESTRA_SITE");
    facts.program_folder = program_folder();
    facts.program_folder_writable = QFileInfo(from_native(facts.program_folder)).isWritable();
    // Looks at the real application folder, so set_program_folder() does not change this fact.
    facts.installed = !installed_resource_folder(QCoreApplication::applicationDirPath()).isEmpty();
    facts.data_home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return facts;
}

} // namespace

QString decide_site_folder(const SiteFacts &facts)
{
    if (!facts.option.isEmpty())
        return facts.option;
    if (!facts.environment.isEmpty())
        return facts.environment;
    if (facts.program_folder_writable && !facts.installed)
        return facts.program_folder;
    return join_path(facts.data_home, QStringLiteral("vestra"));
}

void choose_site_folder(const QString &option)
{
    state().option = option;
    state().folder.clear();
}

QString site_folder()
{
    QString &folder = state().folder;
    if (folder.isEmpty()) {
        // Made absolute once, so a relative --site keeps its meaning if the current folder changes
        // later.
        folder = to_native(QDir(decide_site_folder(real_facts())).absolutePath());
        QDir().mkpath(from_native(folder));
    }
    return folder;
}

void set_site_folder(const QString &folder)
{
    state().folder = to_native(folder);
}

} // namespace vestra
