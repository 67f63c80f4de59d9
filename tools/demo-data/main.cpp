// vestra-demo-data FOLDER PORT1 PORT2 PORT3 PORT4 [VIDEO1 VIDEO2 VIDEO3 VIDEO4]:
// writes a station working folder for four simulated doors: Big5 parameter
// files, the door list, a few cards, the four sounds and the background
// picture. The controller of door n listens on 127.0.0.1:PORTn as station n
// and expects the login text "door" followed by n; its video server, when
// given, on 127.0.0.1:VIDEOn, with swipe photos, event clips and motion
// alarms on. Every door takes the door code 01234 and the arm
// code 05678 and raises an alarm when its contact opens while armed; the
// front door drives the controller's alarm output, the back door lets a card
// in only after it went out.
#include "common/atomic_save.h"
#include "common/paths.h"
#include "common/program_options.h"
#include "doorparams/door_list.h"
#include "doorparams/para_file.h"
#include "station/cards/card_registry.h"
#include "tools/demo-data/wav_tone.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <cstdio>

namespace {

using namespace vestra;

struct DemoDoor
{
    const char16_t *file;
    const char16_t *location;
};

constexpr DemoDoor kDoors[] = {
    {u"front.zel", u"大門入口"},
    {u"back.zel", u"後門通道"},
    {u"server.zel", u"機房"},
    {u"garage.zel", u"地下停車場"},
};

struct DemoCard
{
    const char16_t *card_no; // two-halves form of the controller's code
    const char16_t *holder;
    const char16_t *rights;
};

// 002A3039 is 00042 12345; 00BC614E is 00188 24910; 0001E240 is 00001 57920.
constexpr DemoCard kCards[] = {
    {u"0004212345", u"王小明", u"11111"},
    {u"0018824910", u"陳美玲", u"11100"},
    {u"0000157920", u"林志強", u"01111"},
    // The guard's card, used only by remote clients of the message service.
    {u"0000100001", u"張保全", u"51111"},
};

bool fail(const QString &what)
{
    std::fprintf(stderr, "vestra-demo-data: %s\n", what.toLocal8Bit().constData());
    return false;
}

bool write_doors(const QString &folder, const QStringList &ports, const QStringList &videos)
{
    const QString data_folder = join_path(folder, QStringLiteral("records"));
    QDir().mkpath(from_native(data_folder));
    QStringList paths;
    for (int n = 0; n < 4; ++n) {
        DoorParameters params = DoorParameters::new_file_defaults();
        params.set_text(DoorSlot::location, QString::fromUtf16(kDoors[n].location));
        params.set_text(DoorSlot::video_ip, QStringLiteral("127.0.0.1"));
        params.set_text(DoorSlot::video_port, videos.value(n, QStringLiteral("80")));
        if (!videos.isEmpty()) {
            params.set_text(DoorSlot::video_channel, QStringLiteral("1"));
            params.set_number(DoorSlot::swipe_capture_enabled, 1);
            params.set_number(DoorSlot::event_rec_enabled, 1);
            params.set_number(DoorSlot::motion_detect, 1);
            // Full-time recording too, each door in a database of its own,
            // so a swipe leads to its recording and its evidence.
            params.set_number(DoorSlot::fulltime_rec_enabled, 1);
            params.set_text(DoorSlot::fulltime_folder,
                            join_path(folder, QStringLiteral("fulltime%1").arg(n + 1)));
        }
        params.set_text(DoorSlot::reader_station, QString::number(n + 1));
        params.set_text(DoorSlot::reader_ip, QStringLiteral("127.0.0.1"));
        params.set_text(DoorSlot::reader_port, ports[n]);
        params.set_text(DoorSlot::reader_password, QStringLiteral("door%1").arg(n + 1));
        params.set_text(DoorSlot::door_password, QStringLiteral("01234"));
        params.set_number(DoorSlot::door_password_enabled, 1);
        params.set_text(DoorSlot::arm_password, QStringLiteral("05678"));
        params.set_number(DoorSlot::sensor_detect, 1);
        params.set_number(DoorSlot::output_mode, n == 0 ? 1 : 0);
        params.set_number(DoorSlot::one_in_one_out, n == 1 ? 1 : 0);
        params.set_text(DoorSlot::reader_data_folder, data_folder);
        params.set_text(DoorSlot::swipe_folder, data_folder);
        params.set_text(DoorSlot::event_folder, data_folder);
        const QString path = join_path(folder, QString::fromUtf16(kDoors[n].file));
        QString error;
        if (!para_write(path, params, &error))
            return fail(error);
        paths.append(path);
    }
    QString error;
    return write_door_list(join_path(folder, QString::fromUtf16(kDoorListFileName)), paths, &error)
           || fail(error);
}

bool write_cards(const QString &folder)
{
    CardRegistry registry(join_path(folder, CardRegistry::kFileName));
    for (const DemoCard &card : kCards)
        registry.append({QString::fromUtf16(card.card_no), QString::fromUtf16(card.holder),
                         QString::fromUtf16(card.rights), QString(), QStringLiteral("1234")});
    QString error;
    return registry.card_save(&error) || fail(error);
}

bool write_sounds(const QString &folder)
{
    struct Sound
    {
        const char *name;
        double frequency_hz;
        int duration_ms;
    };
    for (const Sound &sound :
         {Sound{"bleep9.wav", 1760, 120}, Sound{"computer_beep3.wav", 880, 250},
          Sound{"doorbell.wav", 660, 600}, Sound{"alarm2.wav", 1200, 900}}) {
        QString error;
        if (!save_atomically(from_native(join_path(folder, QLatin1String(sound.name))),
                             wav_tone(sound.frequency_hz, sound.duration_ms), &error))
            return fail(error);
    }
    return true;
}

bool write_background(const QString &folder)
{
    // A quiet blue-grey gradient, so the panels stand out against it.
    QImage picture(1920, 1200, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        const int shade = 40 + y * 60 / picture.height();
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(shade, shade + 10, shade + 40 + x * 30 / picture.width()));
    }
    return picture.save(from_native(join_path(folder, QStringLiteral("back.bmp"))), "BMP")
           || fail(QStringLiteral("cannot write back.bmp"));
}

} // namespace

int main(int argc, char **argv)
{
    ProgramOptions options(QStringLiteral("vestra-demo-data"),
                           QStringLiteral("usage: vestra-demo-data FOLDER PORT1 PORT2 PORT3 PORT4"
                                          " [VIDEO1 VIDEO2 VIDEO3 VIDEO4]\n"
                                          "Writes a four-door demo site into FOLDER."),
                           ProgramOptions::Arguments::command);
    options.process(argc, argv);
    const QStringList args = options.words();
    if (args.size() != 5 && args.size() != 9)
        options.fail(QStringLiteral("FOLDER and four controller ports, then four video ports"));
    QCoreApplication app(argc, argv);
    const QString folder = to_native(QDir(args[0]).absolutePath());
    QDir().mkpath(args[0]);
    const bool ok = write_doors(folder, args.mid(1, 4), args.mid(5)) && write_cards(folder)
                    && write_sounds(folder) && write_background(folder);
    return ok ? 0 : 1;
}
