/*
 * Builds the evidence folder in four stages that must run in order. prepare() only reads: it fills
 * the lists of what lies in the window and the summary's facts. start() writes from those lists
 * and opens the export, step() moves the export on, and finish() closes it and writes the two
 * closing files. Along the way summary_ collects the files made and the kinds of evidence not
 * found, from which the README is written. A failure passes through fail(), which keeps the reason
 * for error().
 */
#include "evidence/evidence_package.h"

#include "common/atomic_save.h"
#include "common/clock.h"
#include "common/command_line_time.h"
#include "common/paths.h"
#include "doorparams/para_file.h"
#include "evidence/checksums.h"
#include "evidence/door_media_files.h"
#include "evidence/recorded_files.h"
#include "evidence/swipe_holders.h"
#include "media/export/avi_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

namespace vestra {

EvidencePackage::EvidencePackage(EvidenceRequest request)
    : request_(std::move(request))
{}

EvidencePackage::~EvidencePackage() = default;

bool EvidencePackage::fail(const QString &why)
{
    error_ = why;
    return false;
}

bool EvidencePackage::prepare()
{
    // Only the first kPlayerSlotCount values are required, so a shorter parameter file will do as
    // long as it holds those.
    if (!para_read(request_.parameter_file, params_, kPlayerSlotCount))
        return fail(QStringLiteral("無法讀取參數檔 %1").arg(request_.parameter_file));
    // A folder that does not exist passes, as start() creates it. In an existing one hidden and
    // system entries count as well, because sha256sums() would later list such files as part of
    // the package.
    const QFileInfo out(request_.out_folder);
    if (out.exists()
        && (!out.isDir()
            || !QDir(request_.out_folder)
                    .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                             | QDir::System)))
        return fail(QStringLiteral("%1 不是新的或空的資料夾").arg(request_.out_folder));

    const EvidenceWindow &window = request_.window;
    log_ = read_log_excerpt(params_.reader_data_folder(), window);
    photos_ = photos_in_window(params_.swipe_folder(), window);
    clips_ = clips_in_window(params_.event_folder(), window);
    const std::optional<QStringList> recorded = recorded_files_in_window(
        params_.fulltime_folder(), params_.location(), window, &recording_problem_);
    // An unreadable recording database does not stop the package: it counts as no recording, and
    // recording_problem_ keeps the reason for start_recording() to put in the summary.
    recorded_ = recorded.value_or(QStringList{});
    if (log_.bytes.isEmpty() && photos_.isEmpty() && clips_.isEmpty() && recorded_.isEmpty())
        return fail(QStringLiteral("%1 在 %2 至 %3 沒有紀錄、照片或錄影")
                        .arg(QFileInfo(request_.parameter_file).fileName(),
                             command_line_time(window.from()), command_line_time(window.to())));

    summary_.door = QFileInfo(request_.parameter_file).fileName();
    summary_.location = params_.location();
    summary_.window = window;
    summary_.computer = QSysInfo::machineHostName();
    const SwipeHolders holders = SwipeHolders::from_card_file(request_.card_file);
    // Each swipe shows its direction word; where the third field is blank, such as the two spaces,
    // the second field takes its place.
    for (const LoggedEvent &logged : std::as_const(log_.events))
        summary_.swipes.append(
            {logged.when, logged.event.card_no, holders.holder(logged.event),
             logged.event.third.trimmed().isEmpty() ? logged.event.second : logged.event.third});
    return true;
}

bool EvidencePackage::copy_into(const QString &folder, const QStringList &names,
                                const QString &about)
{
    const QDir out(request_.out_folder);
    for (const QString &name : names) {
        // QFile::copy refuses to replace an existing file. Photos and clips share the one folder
        // but cannot collide, since their names end in .jpg and .hgd.
        if (!QFile::copy(from_native(join_path(folder, name)), out.filePath(name)))
            return fail(QStringLiteral("無法複製 %1").arg(join_path(folder, name)));
        summary_.files.append({name, about});
    }
    return true;
}

bool EvidencePackage::start()
{
    summary_.made = current_time();
    // mkpath also succeeds when the folder is already there, which covers the empty folder that
    // prepare() lets through.
    if (!QDir().mkpath(request_.out_folder))
        return fail(QStringLiteral("無法建立 %1").arg(request_.out_folder));
    if (log_.bytes.isEmpty()) {
        summary_.not_found.append(QStringLiteral("每日紀錄：範圍內沒有紀錄"));
    } else {
        QString why;
        if (!save_atomically(QDir(request_.out_folder).filePath(package_file::kLog), log_.bytes,
                             &why))
            return fail(why);
        summary_.files.append({package_file::kLog,
                               QStringLiteral("門的每日紀錄在範圍內的行，照原檔（Big5，CR LF）")});
    }
    if (photos_.isEmpty())
        summary_.not_found.append(QStringLiteral("刷卡照片：範圍內沒有照片"));
    // With no photos this copies nothing and returns true, so the note above is the only trace;
    // the clips below work the same way.
    if (!copy_into(params_.swipe_folder(), photos_, QStringLiteral("刷卡照片，原檔名")))
        return false;
    if (clips_.isEmpty())
        summary_.not_found.append(QStringLiteral("事件錄影：範圍內沒有事件錄影檔"));
    if (!copy_into(params_.event_folder(), clips_, QStringLiteral("事件錄影，原檔名")))
        return false;
    start_recording();
    return true;
}

void EvidencePackage::start_recording()
{
    // A window without recordings and a database that could not be read both end here, but the
    // note tells them apart by recording_problem_.
    if (recorded_.isEmpty()) {
        summary_.not_found.append(
            recording_problem_.isEmpty()
                ? QStringLiteral("全時錄影：錄影資料庫在範圍內沒有錄影")
                : QStringLiteral("全時錄影：無法讀取錄影資料庫（%1）").arg(recording_problem_));
        return;
    }
    export_ = std::make_unique<AviExport>(recorded_, export_from_ms(request_.window),
                                          export_to_ms(request_.window));
    // An export that cannot start is noted as not found and dropped, not failed, so the log,
    // photos and clips still make a package.
    if (!export_->start(QDir(request_.out_folder).filePath(package_file::kRecording))) {
        summary_.not_found.append(
            QStringLiteral("全時錄影：範圍內沒有可匯出的畫面（%1）").arg(export_->error()));
        export_.reset();
    }
}

bool EvidencePackage::step(int max_frames)
{
    // Without an export this is false at once, and the caller's loop goes straight on to finish().
    return export_ && export_->step(max_frames);
}

int EvidencePackage::progress_per_mille() const
{
    return export_ ? export_->progress_per_mille() : 1000;
}

bool EvidencePackage::finish()
{
    if (export_) {
        // The outcome is read from error(), which also covers an export that broke off during
        // step().
        export_->finish();
        if (!export_->error().isEmpty())
            return fail(export_->error());
        summary_.files.append({package_file::kRecording,
                               QStringLiteral("全時錄影，%1 至 %2，原始編碼複製（%3 張畫面）")
                                   .arg(command_line_time(request_.window.from()),
                                        command_line_time(request_.window.to()))
                                   .arg(export_->frames())});
        // Dropped once it is entered in the summary, so progress_per_mille() reports 1000 from
        // here on.
        export_.reset();
    }
    const QDir out(request_.out_folder);
    QString why;
    // The README comes after the recording, whose frame count it may quote, and before the sums,
    // which must cover it.
    if (!save_atomically(out.filePath(package_file::kReadme), readme_text(summary_).toUtf8(), &why))
        return fail(why);
    // SHA256SUMS is left out of its own list, since writing its hash into it would change that
    // hash.
    const std::optional<QByteArray> sums = sha256sums(request_.out_folder, package_file::kSums);
    if (!sums)
        return fail(QStringLiteral("無法讀回 %1 的檔案").arg(request_.out_folder));
    if (!save_atomically(out.filePath(package_file::kSums), *sums, &why))
        return fail(why);
    return true;
}

} // namespace vestra
