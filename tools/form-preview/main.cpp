// Shows one of the suite's forms on its own, for looking at it (see
// tools/screenshot.sh): form-preview FORM [ARG]
#include "common/paths.h"
#include "doorparams/file_select.h"
#include "setup/ui/user_setting.h"
#include "station/cards/ui/setting.h"
#include "station/frm_about.h"
#include "station/para_file_select.h"

#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>
#include <map>

namespace {

using Factory = std::function<QWidget *(const QString &arg)>;

vestra::ChooserRequest chooser_request;

// A few cards in memory; changes made in the preview go to a temporary file.
vestra::CardRegistry &preview_cards()
{
    static QTemporaryDir folder;
    static vestra::CardRegistry registry(folder.filePath(vestra::CardRegistry::kFileName));
    if (registry.count() == 0) {
        for (const vestra::Card &card :
             {vestra::Card{u"0004212345"_qs, u"王小明"_qs, u"21011"_qs, u"1 0"_qs, u"pw"_qs},
              vestra::Card{u"0000100000"_qs, u"陳美玲"_qs, u"10110"_qs, u"0"_qs, {}},
              vestra::Card{u"0029812345"_qs, u"Lee, Amy"_qs, u"5111111"_qs, u"11"_qs, {}},
              vestra::Card{u"0000012345"_qs, u"林志強"_qs, u"0"_qs, {}, {}}})
            registry.append(card);
    }
    return registry;
}

const std::map<QString, Factory> &forms()
{
    static const std::map<QString, Factory> table = {
        // The door list editor of the current folder (run it in a station's
        // working folder, such as demo/).
        {QStringLiteral("para_file_select"),
         [](const QString &) { return new vestra::para_file_select(vestra::working_folder()); }},
        {QStringLiteral("frmAbout"), [](const QString &) { return new vestra::frmAbout; }},
        {QStringLiteral("file_select"),
         [](const QString &mode) {
             chooser_request.mode = mode.isEmpty() ? QStringLiteral("2") : mode;
             chooser_request.title = QStringLiteral("使用者參數檔載入");
             return new vestra::file_select(chooser_request);
         }},
        // The parameter editor with a door file open on one tab: ARG is TAB:PATH.
        {QStringLiteral("User_Setting"),
         [](const QString &arg) {
             auto *form = new vestra::User_Setting;
             const qsizetype colon = arg.indexOf(u':');
             if (colon >= 0)
                 form->open(arg.mid(colon + 1));
             form->findChild<QTabWidget *>(QStringLiteral("tabs"))
                 ->setCurrentIndex(arg.left(colon).toInt());
             return form;
         }},
        {QStringLiteral("Setting"),
         [](const QString &) { return new vestra::Setting(preview_cards()); }},
    };
    return table;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto form = args.size() > 1 ? forms().find(args[1]) : forms().end();
    if (form == forms().end()) {
        QTextStream err(stderr);
        err << "usage: form-preview FORM [ARG]; forms:";
        for (const auto &[name, factory] : forms())
            err << ' ' << name;
        err << Qt::endl;
        return 2;
    }
    QWidget *widget = form->second(args.value(2));
    widget->setAttribute(Qt::WA_DeleteOnClose);
    widget->show();
    return app.exec();
}
