// vestra-m: the monitoring station.
#include "station/main_form.h"

#include "common/big5_text.h"
#include "common/line_writer.h"
#include "common/twips.h"
#include "common/ui/user_prompts.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vestra-m"));
    QApplication::setApplicationVersion(QStringLiteral(VESTRA_VERSION));
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Vestra monitoring station"));
    options.addHelpOption();
    options.addVersionOption();
    // Ports below 1024 need privileges on Linux; the service can move.
    const QCommandLineOption message_port(
        QStringLiteral("message-port"),
        QStringLiteral("TCP port of the remote message service (default %1).")
            .arg(vestra::MessageService::kDefaultPort),
        QStringLiteral("N"));
    options.addOption(message_port);
    options.process(app);
    quint16 port = vestra::MessageService::kDefaultPort;
    if (options.isSet(message_port)) {
        bool ok = false;
        port = options.value(message_port).toUShort(&ok);
        if (!ok) {
            std::fprintf(stderr, "vestra-m: --message-port takes a port number 0-65535\n");
            return 2;
        }
    }

    // Without the Windows Big5 table the card file would be saved empty.
    if (!vestra::big5_available()) {
        vestra::prompts().inform(nullptr, QStringLiteral("Vestra-Server"), vestra::kBig5Missing);
        return 1;
    }

    // Every door message also goes to standard output, as a running record;
    // an output nobody reads loses lines rather than stopping the station.
    // The record outlives the window, whose panels still speak as they close.
    vestra::LineWriter record(vestra::LineWriter::kStandardOutput);
    vestra::MainForm main_form;
    main_form.state().live_video = true;
    main_form.set_message_port(port);
    QObject::connect(&main_form.state(), &vestra::StationState::message_fed,
                     [&record](int door_index, const QString &text) {
                         record.write_line(QByteArray::number(door_index) + ':' + text.toUtf8());
                     });
    main_form.resize(vestra::twips_to_pixels(21000), vestra::twips_to_pixels(13500));
    main_form.show();
    main_form.start();
    return app.exec();
}
