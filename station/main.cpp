// vestra-m: the monitoring station.
#include "station/main_form.h"

#include "common/big5_text.h"
#include "common/line_writer.h"
#include "common/program_options.h"
#include "common/site_folder.h"
#include "common/stop_signal_notifier.h"
#include "common/twips.h"
#include "common/ui/program_icon.h"
#include "common/ui/user_prompts.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    vestra::ProgramOptions options(QStringLiteral("vestra-m"),
                                   QStringLiteral("usage: vestra-m [--message-port N]\n"
                                                  "The Vestra monitoring station."));
    // Ports below 1024 need privileges on Linux; the service can move.
    const QCommandLineOption message_port(
        QStringLiteral("message-port"),
        QStringLiteral("TCP port of the remote message service (default %1).")
            .arg(vestra::MessageService::kDefaultPort),
        QStringLiteral("N"));
    options.add(message_port);
    options.process(argc, argv);
    quint16 port = vestra::MessageService::kDefaultPort;
    if (options.is_set(message_port)) {
        bool ok = false;
        port = options.value(message_port).toUShort(&ok);
        if (!ok)
            options.fail(QStringLiteral("--message-port takes a port number 0-65535"));
    }

    QApplication app(argc, argv);
    // Taken over before anything is written, so that a stop that comes
    // early waits for the event loop rather than killing the station.
    vestra::StopSignalNotifier stop_signals;
    vestra::set_program_icon(QStringLiteral("vestra-m"));
    // Every door message also goes to standard output, as a running record;
    // an output nobody reads loses lines rather than stopping the station.
    // The record outlives the window, whose panels still speak as they close.
    vestra::LineWriter record(vestra::LineWriter::kStandardOutput);
    // It starts with where the cards and the door list live.
    record.write_line("site folder: " + vestra::site_folder().toUtf8());

    // Without the Windows Big5 table the card file would be saved empty.
    if (!vestra::big5_available()) {
        vestra::prompts().inform(nullptr, QStringLiteral("Vestra-Server"), vestra::kBig5Missing);
        return 1;
    }

    vestra::MainForm main_form;
    main_form.state().live_video = true;
    main_form.set_message_port(port);
    QObject::connect(&main_form.state(), &vestra::StationState::message_fed,
                     [&record](int door_index, const QString &text) {
                         record.write_line(QByteArray::number(door_index) + ':' + text.toUtf8());
                     });
    // A stop from the system closes the station as the guard's close does:
    // every door's connection ended, its recordings filed. A dialog open at
    // the time (the welcome on a new site, a question) is closed first, for
    // the window's close would wait for it; while the doors are still being
    // started the close waits until they are.
    bool starting = true;
    bool stop_waiting = false;
    QObject::connect(&stop_signals, &vestra::StopSignalNotifier::stop_requested, &main_form, [&] {
        record.write_line("stop requested: closing the doors");
        while (QWidget *dialog = QApplication::activeModalWidget()) {
            if (!dialog->close())
                break;
        }
        if (starting)
            stop_waiting = true;
        else
            main_form.close();
    });
    main_form.resize(vestra::twips_to_pixels(21000), vestra::twips_to_pixels(13500));
    main_form.show();
    main_form.start();
    starting = false;
    if (stop_waiting)
        QTimer::singleShot(0, &main_form, &QWidget::close);
    return app.exec();
}
