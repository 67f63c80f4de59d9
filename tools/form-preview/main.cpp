// Shows one of the suite's forms on its own, for looking at it (see
// tools/screenshot.sh): form-preview FORM [ARG]
#include "common/paths.h"
#include "doorparams/file_select.h"
#include "doorparams/para_file.h"
#include "player/dialog.h"
#include "player/zel_event_player.h"
#include "replay/calendar1.h"
#include "replay/replay.h"
#include "setup/ui/user_setting.h"
#include "station/cards/ui/setting.h"
#include "station/frm_about.h"
#include "station/para_file_select.h"
#include "swipeviewer/calendar.h"
#include "swipeviewer/card_image.h"
#include "swipeviewer/swipe_query.h"
#include "tools/form-preview/player_sample.h"
#include "tools/form-preview/swipe_sample.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>
#include <map>

using namespace Qt::StringLiterals;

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
             {vestra::Card{u"0004212345"_s, u"王小明"_s, u"21011"_s, u"1 0"_s, u"pw"_s},
              vestra::Card{u"0000100000"_s, u"陳美玲"_s, u"10110"_s, u"0"_s, {}},
              vestra::Card{u"0029812345"_s, u"Lee, Amy"_s, u"5111111"_s, u"11"_s, {}},
              vestra::Card{u"0000012345"_s, u"林志強"_s, u"0"_s, {}, {}}})
            registry.append(card);
    }
    return registry;
}

// A door with today's swipes and photos, written once into a temporary folder.
const QString &swipe_sample_door()
{
    static QTemporaryDir folder;
    static const QString door = vestra::write_swipe_sample(vestra::to_native(folder.path()));
    return door;
}

// The swipe viewer with today listed and the photo of row ARG (default 0) shown.
QWidget *swipe_viewer_on_sample(const QString &row)
{
    auto *form = new vestra::Card_Image([](vestra::ChooserRequest &request, QWidget *) {
        request.mode = vestra::chooser_mode::existing_file_chosen;
        request.path = swipe_sample_door();
    });
    form->start();
    form->findChild<QPushButton *>(QStringLiteral("Command2"))->click();
    auto *list = form->findChild<QListView *>(QStringLiteral("List1_0"));
    emit list->pressed(list->model()->index(row.toInt(), 0));
    return form;
}

QDate calendar_day;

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
        // The parameter editor with a door file open on one tab, its preview
        // connected to the file's video server: ARG is TAB:PATH.
        {QStringLiteral("User_Setting"),
         [](const QString &arg) {
             auto *form = new vestra::User_Setting;
             const qsizetype colon = arg.indexOf(u':');
             if (colon >= 0) {
                 form->open(arg.mid(colon + 1));
                 form->findChild<QPushButton *>(QStringLiteral("connect_button"))->click();
             }
             form->findChild<QTabWidget *>(QStringLiteral("tabs"))
                 ->setCurrentIndex(arg.left(colon).toInt());
             return form;
         }},
        {QStringLiteral("Card_Image"), swipe_viewer_on_sample},
        // This month of the sample door, its days with a log highlighted.
        {QStringLiteral("calendar"),
         [](const QString &) {
             vestra::DoorParameters door;
             vestra::para_read(swipe_sample_door(), door, vestra::kSwipeViewerSlotCount);
             const QString logs = door.reader_data_folder();
             return new vestra::calendar(calendar_day, [logs](int year, int month) {
                 return vestra::days_with_log(logs, year, month);
             });
         }},
        {QStringLiteral("Setting"),
         [](const QString &) { return new vestra::Setting(preview_cards()); }},
        // The replayer with the door file ARG loaded and the first listed clip playing.
        {QStringLiteral("Replay"),
         [](const QString &door_file) {
             auto *form = new vestra::Replay;
             form->set_chooser([door_file](vestra::ChooserRequest &request) {
                 request.mode = vestra::chooser_mode::existing_file_chosen;
                 request.path = door_file;
             });
             form->load_parameter_file();
             auto *list = form->findChild<QListWidget *>(QStringLiteral("File1"));
             if (list->count() > 0)
                 list->setCurrentRow(0);
             return form;
         }},
        // The record player on a door recorded from the video server
        // simulator, its intervals listed and the one with events playing.
        {QStringLiteral("ZelEventPlayer"),
         [](const QString &) -> QWidget * {
             QString error;
             const QString door = vestra::player_sample_door(&error);
             if (door.isEmpty())
                 return new QLabel(error);
             auto *form = new vestra::ZelEventPlayer;
             form->open_parameter_file(door);
             form->findChild<QListWidget *>(QStringLiteral("listTimeInvervals"))->setCurrentRow(1);
             return form;
         }},
        // The Time Picker over a segment of ten minutes.
        {QStringLiteral("Dialog"),
         [](const QString &) {
             return new vestra::Dialog({{2024, 3, 7, 9, 4, 0}, {2024, 3, 7, 9, 4, 40}},
                                       {{2024, 3, 7, 9, 0, 0}, {2024, 3, 7, 9, 10, 0}});
         }},
        // This month over the event folder ARG, its days with clips on yellow.
        {QStringLiteral("calendar1"),
         [](const QString &events) { return new vestra::calendar1(calendar_day, events); }},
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
