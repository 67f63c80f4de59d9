/*
 * Runs the built program as a separate process on the prepared door and judges it from outside, by
 * its exit code, its output and the files it leaves. A test calls make(), which adds the door's
 * own arguments and goes through run_evidence(); the package in out() is then read back with
 * package_names() and readme(). The recording and the checksums are judged by ffprobe and
 * sha256sum, which must be installed. Snapshots from door_files() before and after a run show
 * whether the door's own files were touched.
 */
#include "tests/evidence/evidence_door.h"
#include "tests/support/files.h"
#include "tests/support/tool_run.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

using testing::ToolRun;

ToolRun run_evidence(const QStringList &args)
{
    // The path is a macro holding a plain string literal. Joined to its neighbours it takes the u
    // prefix of the first and the _s suffix of the last, and so becomes a QString.
    return testing::run_tool(u"" EVIDENCE_PROGRAM_PATH ""_s, args);
}

// The video stream's duration and frame count as ffprobe reads them.
std::pair<double, int> probe_video(const QString &path)
{
    // Counting makes ffprobe read the whole stream, so the number is of frames really present and
    // not one taken from the file's header.
    const ToolRun run = testing::run_tool(
        u"ffprobe"_s,
        {u"-v"_s, u"error"_s, u"-count_frames"_s, u"-select_streams"_s, u"v:0"_s,
         u"-show_entries"_s, u"stream=duration,nb_read_frames"_s, u"-of"_s, u"json"_s, path});
    const QJsonArray streams = QJsonDocument::fromJson(run.out)[u"streams"_s].toArray();
    // A failed run or a missing stream gives values that no expected duration or frame count can
    // equal.
    if (run.exit_code != 0 || streams.size() != 1)
        return {-1, -1};
    const QJsonObject stream = streams[0].toObject();
    return {stream[u"duration"_s].toString().toDouble(),
            stream[u"nb_read_frames"_s].toString().toInt()};
}

// What `sha256sum -c SHA256SUMS` says in the folder, and how it ends.
std::pair<int, QByteArray> sha256sum_check(const QString &folder)
{
    QProcess process;
    // The names in SHA256SUMS are relative to the package folder, so the check has to run there.
    process.setWorkingDirectory(folder);
    // With --strict a badly formed line also makes the exit code nonzero, where sha256sum would
    // otherwise just warn.
    process.start(u"sha256sum"_s, {u"-c"_s, u"--strict"_s, u"SHA256SUMS"_s});
    process.waitForFinished(30000);
    return {process.exitCode(), process.readAllStandardOutput()};
}

// Adds to the prepared door what a run needs: the usual arguments, an output folder inside the
// door's temporary folder, and ways to read the package back.
class EvidenceProgram : public testing::EvidenceDoor
{
protected:
    ToolRun make(const QString &time, const QString &out, const QStringList &more = {})
    {
        return run_evidence(QStringList{u"--site"_s, site(), door_file(), time, out} + more);
    }
    QString out() const { return dir.filePath(u"out"_s); }
    QStringList package_names() const
    {
        // The order is by character code, with digits before capitals and capitals before small
        // letters, so expected lists must put README.txt before log.txt. Subfolders are not
        // listed.
        return QDir(out()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }
    QString readme() const
    {
        return QString::fromUtf8(testing::read_bytes(out() + u"/README.txt"_s));
    }
};

TEST_F(EvidenceProgram, PackageHoldsTheWindowInclusiveAndChecksWithSha256sum)
{
    const QMap<QString, QByteArray> before = door_files();
    const ToolRun run =
        make(u"2008-05-01 09:00:56"_s, out(), {u"--before"_s, u"10"_s, u"--after"_s, u"10"_s});
    ASSERT_EQ(run.exit_code, 0) << run.err.constData();

    // The window is 09:00:46 to 09:01:06. The photos at 090046 and 090106 sit exactly on its two
    // ends, so leaving out either end would lose a file here.
    EXPECT_EQ(package_names(),
              (QStringList{u"0000100000-080501-090106-1.jpg"_s, u"0000100000-080501-090106-2.jpg"_s,
                           u"0004212345-080501-090046-C.jpg"_s, u"080501-090046-M.hgd"_s,
                           u"080501-090058-C.hgd"_s, u"README.txt"_s, u"SHA256SUMS"_s, u"log.txt"_s,
                           u"recording.avi"_s}));
    // The log lines from 09:00:46 to 09:01:06 byte for byte, the garbage and
    // the malformed time between them left out.
    EXPECT_EQ(testing::read_bytes(out() + u"/log.txt"_s),
              kLine_090046 + kLine_090056 + kLine_090100 + kLine_090103 + kLine_090106);
    // One photo and one clip are compared with their sources, and the ending tells which of the
    // door's folders the source is in.
    for (const QString &copied : {u"0004212345-080501-090046-C.jpg"_s, u"080501-090058-C.hgd"_s})
        EXPECT_EQ(testing::read_bytes(out() + u'/' + copied),
                  testing::read_bytes(
                      at(copied.endsWith(u".jpg") ? u"photos/"_s + copied : u"clips/"_s + copied)));

    // 09:00:46.0 to 09:01:06.5 at two frames a second.
    const auto [duration, frames] = probe_video(out() + u"/recording.avi"_s);
    // The last second counts whole: 21 seconds at two frames each give 42. Stopping at 09:01:06.0
    // would give 41.
    EXPECT_EQ(frames, 42);
    EXPECT_NEAR(duration, 21.0, 0.01);

    const auto [status, said] = sha256sum_check(out());
    EXPECT_EQ(status, 0) << said.constData();
    // Each listed file earns one OK line. SHA256SUMS does not list itself, so the nine names of
    // the package give eight.
    EXPECT_EQ(said.count(": OK\n"), package_names().size() - 1) << said.constData();
    // One known digest, computed here apart from the package's own.
    const QByteArray sums = testing::read_bytes(out() + u"/SHA256SUMS"_s);
    const QByteArray log_line = QCryptographicHash::hash(testing::read_bytes(out() + u"/log.txt"_s),
                                                         QCryptographicHash::Sha256)
                                    .toHex()
                                + "  log.txt\n";
    EXPECT_TRUE(sums.contains(log_line)) << sums.constData();

    const QString text = readme();
    // All five log lines of the window appear, those without a known holder too, and the computer
    // name is looked up here because it differs between machines.
    for (const QString &expected :
         {u"位置：Gate"_s, u"時間：2008-05-01 09:00:56"_s,
          u"範圍：2008-05-01 09:00:46 至 2008-05-01 09:01:06"_s,
          QString(u"電腦名稱："_s + QSysInfo::machineHostName()),
          u"2008-05-01 09:00:46  卡號 0004212345  持卡人 王小明  進"_s,
          u"2008-05-01 09:00:56  卡號 0000100000  持卡人 陳美玲  出"_s,
          u"2008-05-01 09:01:00  卡號 0000000000  持卡人不明  密碼開門"_s,
          u"2008-05-01 09:01:03  卡號 0000100000  持卡人 陳美玲  遙控開門"_s,
          u"2008-05-01 09:01:06  卡號 0000200000  持卡人不明  遙控開門"_s, u"  log.txt："_s,
          u"  recording.avi："_s, u"  080501-090046-M.hgd：事件錄影"_s})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();
    // These are the log's neighbours one second outside either end.
    EXPECT_FALSE(text.contains(u"09:00:45"_s));
    EXPECT_FALSE(text.contains(u"09:01:07"_s));

    // Nothing outside the package changed, the database's folders included.
    QMap<QString, QByteArray> after = door_files();
    // The package lies inside the door's folder, so its files are taken out before comparing.
    // erase() returns the next position, which is why the loop has no step of its own.
    for (auto it = after.begin(); it != after.end();)
        it = it.key().startsWith(u"out"_s) ? after.erase(it) : std::next(it);
    // The names are compared first, so that an added or lost file is reported by name; the second
    // check covers the bytes and prints none of them.
    EXPECT_EQ(after.keys(), before.keys());
    EXPECT_TRUE(after == before);
}

TEST_F(EvidenceProgram, WithoutARecordingThenTheReadmeSaysSo)
{
    // Half past nine is long after the recording ends, and one log line is near it. Missing media
    // is no failure: the run succeeds, the readme states what is absent, and no empty
    // recording.avi is left.
    const ToolRun run = make(u"2008-05-01 09:30:00"_s, out());
    ASSERT_EQ(run.exit_code, 0) << run.err.constData();
    EXPECT_EQ(package_names(), (QStringList{u"README.txt"_s, u"SHA256SUMS"_s, u"log.txt"_s}));
    EXPECT_EQ(testing::read_bytes(out() + u"/log.txt"_s), kLine_093000);
    const QString text = readme();
    EXPECT_TRUE(text.contains(u"全時錄影：錄影資料庫在範圍內沒有錄影"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"刷卡照片：範圍內沒有照片"_s));
    EXPECT_TRUE(text.contains(u"事件錄影：範圍內沒有事件錄影檔"_s));
    EXPECT_EQ(sha256sum_check(out()).first, 0);
}

TEST_F(EvidenceProgram, RefusalsExitWithTwoAndOneLineAndWriteNothing)
{
    // These files are made before the snapshot below, so that it covers them and shows whether a
    // refused run altered kept.txt or a-file.
    testing::write_bytes(at(u"short.zel"_s), "\"Gate\"\r\n0\r\n");
    QDir().mkpath(at(u"full"_s));
    testing::write_bytes(at(u"full/kept.txt"_s), "kept");
    testing::write_bytes(at(u"a-file"_s), "x");
    struct Case
    {
        const char *why;
        QStringList args;
    };
    const QString swipe = u"2008-05-01 09:00:56"_s;
    const QList<Case> cases = {
        {"missing parameter file", {at(u"absent.zel"_s), swipe, out()}},
        {"short parameter file", {at(u"short.zel"_s), swipe, out()}},
        {"nothing on that day", {door_file(), u"2008-05-02 12:00:00"_s, out()}},
        {"folder not empty", {door_file(), swipe, at(u"full"_s)}},
        {"folder is a file", {door_file(), swipe, at(u"a-file"_s)}},
        {"bad time", {door_file(), u"2008-05-01 9:00:56"_s, out()}},
        {"bad seconds", {door_file(), swipe, out(), u"--before"_s, u"-3"_s}},
        {"missing words", {door_file(), swipe}},
    };
    const QMap<QString, QByteArray> before = door_files();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The cases replace the parameter file or leave words out, so they bypass make(), which
        // would supply both.
        const ToolRun run = run_evidence(QStringList{u"--site"_s, site()} + c.args);
        EXPECT_EQ(run.exit_code, 2);
        // Exactly one line end means one message, with no usage text or second error after it.
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.constData();
        EXPECT_TRUE(run.err.startsWith("vestra-evidence: ")) << run.err.constData();
        EXPECT_TRUE(run.out.isEmpty());
    }
    // The cases share out() and nothing clears it between them, so a folder made by any refused
    // run would still be here.
    EXPECT_FALSE(QFileInfo::exists(out()));
    EXPECT_TRUE(door_files() == before);
}

TEST_F(EvidenceProgram, AnEmptyFolderIsTaken)
{
    // An existing output folder is accepted as long as it is empty, unlike the folder holding
    // kept.txt above.
    QDir().mkpath(out());
    const ToolRun run = make(u"2008-05-01 09:30:00"_s, out());
    EXPECT_EQ(run.exit_code, 0) << run.err.constData();
    EXPECT_TRUE(QFileInfo::exists(out() + u"/SHA256SUMS"_s));
}

} // namespace
} // namespace vestra
