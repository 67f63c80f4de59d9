/*
 * Builds a whole door in a temporary folder: parameter file, day log, card list, photos, clips and
 * a recording database with its two recordings. Everything lies on the morning of 1 May 2008, and
 * the parts must agree with each other, since times recur in log lines, file names, clip start
 * times and the database's control files. SetUp creates the folders first and then fills them;
 * door_files afterwards returns the tree as a map that can be compared.
 */
#include "tests/evidence/evidence_door.h"

#include "tests/media/playback/test_clips.h"
#include "tests/media/recdb/recording_fixtures.h"
#include "tests/support/files.h"
#include "tests/support/tool_run.h"

#include <QDir>
#include <QDirIterator>

using namespace Qt::StringLiterals;

namespace vestra::testing {

// python3: "王小明" "陳美玲" "進" "出" "密碼開門" "遙控開門" .encode("cp950")
const QByteArray EvidenceDoor::kLine_090045 =
    "\"09:00:45\",\"0004212345\",\"\xa4\xfd\xa4p\xa9\xfa\",\"\xb6i\"\r\n";
const QByteArray EvidenceDoor::kLine_090046 =
    "\"09:00:46\",\"0004212345\",\"\xa4\xfd\xa4p\xa9\xfa\",\"\xb6i\"\r\n";
// The holder bytes are the same as in the card list that SetUp writes for card 0000100000.
const QByteArray EvidenceDoor::kLine_090056 =
    "\"09:00:56\",\"0000100000\",\"\xb3\xaf\xac\xfc\xac\xc2\",\"\xa5X\"\r\n";
const QByteArray EvidenceDoor::kLine_090100 =
    "\"09:01:00\",\"0000000000\",\"\xb1K\xbdX\xb6}\xaa\xf9\",\"  \"\r\n";
const QByteArray EvidenceDoor::kLine_090103 =
    "\"09:01:03\",\"0000100000\",\"\xbb\xbb\xb1\xb1\xb6}\xaa\xf9\",\"  \"\r\n";
// The same text as the line three seconds earlier but another card number, one that the card list
// does not contain.
const QByteArray EvidenceDoor::kLine_090106 =
    "\"09:01:06\",\"0000200000\",\"\xbb\xbb\xb1\xb1\xb6}\xaa\xf9\",\"  \"\r\n";
const QByteArray EvidenceDoor::kLine_090107 =
    "\"09:01:07\",\"0004212345\",\"\xa4\xfd\xa4p\xa9\xfa\",\"\xa5X\"\r\n";
// Well past 09:02:25, where the second recording ends, so no video in the database covers this
// line.
const QByteArray EvidenceDoor::kLine_093000 =
    "\"09:30:00\",\"0004212345\",\"\xa4\xfd\xa4p\xa9\xfa\",\"\xb6i\"\r\n";

namespace {

// Slot values one to a line: location, then the four folders at slots 17,
// 19, 21 and 34, numbers elsewhere.
QByteArray parameter_bytes(const QTemporaryDir &dir)
{
    // Gate must match the location name used by write_database. The video folder is named here but
    // created there.
    const QMap<int, QByteArray> texts = {
        {0, "Gate"},
        {17, QDir::toNativeSeparators(dir.filePath(u"logs"_s)).toUtf8()},
        {19, QDir::toNativeSeparators(dir.filePath(u"photos"_s)).toUtf8()},
        {21, QDir::toNativeSeparators(dir.filePath(u"clips"_s)).toUtf8()},
        {34, QDir::toNativeSeparators(dir.filePath(u"video"_s)).toUtf8()},
    };
    QByteArray bytes;
    // Writes one line per slot because position is the only key. Slot 17 gives a quoted path, slot
    // 18, which is not in the map, a bare 0.
    for (int slot = 0; slot < 36; ++slot)
        bytes += (texts.contains(slot) ? '"' + texts[slot] + '"' : QByteArray("0")) + "\r\n";
    return bytes;
}

// The control files of a database of one location, Gate, with one segment
// whose chain holds index files 2 and 5: 09:00:26 to 09:01:25 in the first
// recording, 09:01:26 to 09:02:25 in the next.
void write_database(const QString &db)
{
    QDir().mkpath(db + u"/Gate"_s);
    write_bytes(db + u"/vndp.dbs"_s, QByteArray::fromHex("ffff00ff00000002000104") + "Gate");
    write_bytes(db + u"/Gate/Gate.dsk"_s, QByteArray::fromHex("ffff01ff000000020001"
                                                              "00010000000200000002481986aa481986e5"
                                                              "481986e648198721"));
    // The name joins segment 0001 and index file 0002; the next file does the same with 0005.
    write_bytes(db + u"/Gate/Gate00010002.dss"_s,
                QByteArray::fromHex("ffff03ff000000020001000000050000000042000000"
                                    "481986aa481986e50000000000000000"
                                    "0f000107d805010009001a")
                    + QByteArray(25, '\0'));
    write_bytes(db + u"/Gate/Gate00010005.dss"_s,
                QByteArray::fromHex("ffff03ff0000000200010000000000000000a0000000"
                                    "0000000000000000481986e648198721"
                                    "0f000107d805010009005a")
                    + QByteArray(25, '\0'));
}

// Makes a one-frame test picture. A failed assertion here leaves only this helper, but SetUp still
// stops soon after, because copying the absent picture fails its own assertion.
void make_jpeg(const QString &path)
{
    const ToolRun run =
        run_tool(u"ffmpeg"_s, {u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-f"_s, u"lavfi"_s,
                               u"-i"_s, u"testsrc=s=64x48"_s, u"-frames:v"_s, u"1"_s, path});
    ASSERT_EQ(run.exit_code, 0) << run.err.constData();
}

} // namespace

void EvidenceDoor::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    // These have to exist before files are written or copied into them; video is left to
    // write_database.
    for (const QString &folder : {u"logs"_s, u"photos"_s, u"clips"_s, u"site"_s})
        QDir(dir.path()).mkdir(folder);
    write_bytes(door_file(), parameter_bytes(dir));
    // A time field of another form between them: read by the viewer, left out of a package.
    write_bytes(at(u"logs/2008-5-1.txt"_s),
                kLine_090045 + kLine_090046 + kLine_090056 + "\"9:00:57\",\"1\",\"2\",\"3\"\r\n"
                    + kLine_090100 + kLine_090103 + kLine_090106 + kLine_090107 + kLine_093000);
    write_bytes(
        at(u"site/Card_Data.txt"_s),
        "\"0000100000\",\"\xb3\xaf\xac\xfc\xac\xc2\",\"5FFFF\",\"0000000000000000\",\"pw\"\r\n");

    const QString photo = at(u"photo.jpg"_s);
    make_jpeg(photo);
    // Three names match the card and second of a log line: 090045, 090046 and 090107. The 090106
    // pair and the 090056 photo carry a different card from the line at that second, and notes.jpg
    // has no card or time at all.
    for (const QString &name :
         {u"0004212345-080501-090045-C.jpg"_s, u"0004212345-080501-090046-C.jpg"_s,
          u"0000100000-080501-090106-2.jpg"_s, u"0000100000-080501-090106-1.jpg"_s,
          u"0004212345-080501-090107-C.jpg"_s, u"0004212345-080501-090056-X.jpg"_s, u"notes.jpg"_s})
        ASSERT_TRUE(QFile::copy(photo, at(u"photos/"_s + name)));
    // The template goes away so that it does not turn up in door_files.
    QFile::remove(photo);

    // 09:00:26, the start of the first recording. Clip offsets count from here: 19 gives 09:00:45,
    // the time in that clip's name, and 41 gives 09:01:07.
    const std::uint32_t first = wall_seconds(2008, 5, 1, 9, 0, 26);
    for (const auto &[name, second] :
         {std::pair{u"080501-090045-D.hgd"_s, 19}, std::pair{u"080501-090046-M.hgd"_s, 20},
          std::pair{u"080501-090058-C.hgd"_s, 32}, std::pair{u"080501-090107-R.hgd"_s, 41}}) {
        // The helper returns an empty text on success and otherwise the reason, which the
        // assertion prints.
        const QString why = ffmpeg_grey_ramp_clip(at(u"clips/"_s + name), 4, 2, first + second);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    }

    write_database(at(u"video"_s));
    const QString recorded = at(u"video/Gate/0001/200805/0109/"_s);
    // write_database makes only video/Gate, so the deeper folders are added here.
    QDir().mkpath(recorded);
    // first + 60 is 09:01:26, the second after the first recording ends and the start that the
    // control files give for the next.
    for (const auto &[name, start] : {std::pair{u"Gate0001200805010901a.hgd"_s, first},
                                      std::pair{u"Gate0001200805010905a.hgd"_s, first + 60}}) {
        const QString why = ffmpeg_grey_ramp_clip(recorded + name, 120, 2, start);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    }
}

QMap<QString, QByteArray> EvidenceDoor::door_files() const
{
    QMap<QString, QByteArray> files;
    // Hidden entries are included so that a stray hidden file shows up in a comparison too.
    QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(dir.path()).relativeFilePath(path);
        // Folders get a marker as their content, so an empty folder that appears or vanishes also
        // changes the map. Keys are relative to the door's folder, and QMap sorts them, so the
        // order of the directory walk does not matter.
        files.insert(name, QFileInfo(path).isDir() ? QByteArray("<folder>") : read_bytes(path));
    }
    return files;
}

} // namespace vestra::testing
