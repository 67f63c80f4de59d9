#pragma once

#include <QString>

namespace vestra {

// What decides the site folder, the one folder where a program keeps the
// files it reads and writes beside itself (cards, the door list, sounds a
// site replaces).
struct SiteFacts
{
    QString option;         // --site DIR, empty when not given
    QString environment;    // VESTRA_SITE, empty when unset
    QString program_folder; // where the program runs from
    bool program_folder_writable = false;
    bool installed = false; // the program runs from an installed prefix
    QString data_home;      // $XDG_DATA_HOME, or ~/.local/share
};

// --site, then VESTRA_SITE, then the program folder when it is writable and
// not an installed one (a build tree or a copied folder, as sites run it),
// otherwise data_home/vestra.
QString decide_site_folder(const SiteFacts &facts);

// Records --site DIR for site_folder(); called once while reading the
// command line.
void choose_site_folder(const QString &option);

// The site folder of this process, decided on first use from the real
// facts and created when missing.
QString site_folder();

// Points site_folder() elsewhere; empty decides again. For tests.
void set_site_folder(const QString &folder);

} // namespace vestra
