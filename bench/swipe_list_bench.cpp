// Listing a large day in the swipe viewer against a plain read of the same
// day log, in the same run. The log is written as Big5 bytes into a temporary
// folder; the listing is timed from the "查詢" click until the four lists have
// been laid out and painted.
// Prints figures; never a pass/fail test.
//   swipe_list_bench [SWIPES] [RUNS]   (default 100000 5)
#include "common/big5_text.h"
#include "common/clock.h"
#include "swipeviewer/card_image.h"
#include "swipeviewer/swipe_query.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace vestra;
using Steady = std::chrono::steady_clock;

// A day of swipes; holder names are Big5 (王小明, 陳美玲), directions 進 and 出.
QByteArray day_log(int swipes)
{
    const QByteArray names[] = {"\xa4\xfd\xa4p\xa9\xfa", "\xb3\xaf\xac\xfc\xac\xc2"};
    const QByteArray directions[] = {"\xb6i", "\xa5X"};
    QByteArray bytes;
    bytes.reserve(swipes * 48);
    for (int n = 0; n < swipes; ++n) {
        const int second = static_cast<int>(qint64(n) * 86400 / swipes);
        bytes += QStringLiteral("\"%1:%2:%3\",\"%4\",\"")
                     .arg(second / 3600, 2, 10, QLatin1Char('0'))
                     .arg(second / 60 % 60, 2, 10, QLatin1Char('0'))
                     .arg(second % 60, 2, 10, QLatin1Char('0'))
                     .arg(n % 1000, 10, 10, QLatin1Char('0'))
                     .toLatin1();
        bytes += names[n % 2] + "\",\"" + directions[n / 2 % 2] + "\"\r\n";
    }
    return bytes;
}

// Median of runs, in milliseconds.
double median_ms(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int n = 0; n < runs; ++n) {
        const auto start = Steady::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Steady::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int swipes = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;

    QTemporaryDir dir;
    const QDate day(2008, 5, 1);
    const QString log = dir.filePath(QStringLiteral("2008-5-1.txt"));
    QFile out(log);
    const QByteArray bytes = day_log(swipes);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return 1;
    out.close();
    QFile door(dir.filePath(QStringLiteral("door.zel")));
    if (!door.open(QIODevice::WriteOnly))
        return 1;
    for (int slot = 0; slot < 26; ++slot)
        door.write(slot == 17 || slot == 19
                       ? '"' + QDir::toNativeSeparators(dir.path()).toUtf8() + "\"\r\n"
                       : QByteArray("\"x\"\r\n"));
    door.close();

    const double plain = median_ms(runs, [&] {
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly) || file.readAll().size() != bytes.size())
            std::abort();
    });
    const double decoded = median_ms(runs, [&] {
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly) || decode_cp950(file.readAll()).isEmpty())
            std::abort();
    });
    std::size_t listed = 0;
    // The previous result lives until the next one is read, as the viewer's
    // listed day does (freeing it inside each timed run measured about twice
    // as slow in a release build).
    std::optional<std::vector<DailyLogRecord>> kept;
    const double query = median_ms(runs, [&] {
        kept = query_day(dir.path(), day, {});
        listed = kept->size();
    });

    FakeClock clock(QDateTime(day, QTime(12, 0)));
    ScopedClock installed(clock);
    Card_Image form([&](ChooserRequest &request, QWidget *) {
        request.mode = chooser_mode::existing_file_chosen;
        request.path = door.fileName();
    });
    form.show();
    form.start();
    auto *query_button = form.findChild<QPushButton *>(QStringLiteral("Command2"));
    const double listing = median_ms(runs, [&] {
        query_button->click();
        QApplication::processEvents();
        form.repaint();
    });
    if (form.swipes().rowCount() != static_cast<int>(listed))
        return 1;

    std::printf("day log: %d swipes, %.1f MB\n", swipes, bytes.size() / 1e6);
    std::printf("plain read of the file     %8.1f ms  (reference)\n", plain);
    std::printf("read and Big5 decoding     %8.1f ms  %6.1fx\n", decoded, decoded / plain);
    std::printf("query: read, parse, filter %8.1f ms  %6.1fx\n", query, query / plain);
    std::printf("query and the four lists   %8.1f ms  %6.1fx  (%zu rows)\n", listing,
                listing / plain, listed);
    return 0;
}
