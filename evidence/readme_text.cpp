/*
 * Turns a PackageSummary into the Chinese text of README.txt. Lines are gathered in one list, in
 * the order heading, swipes, files, missing evidence, and are joined only at the end. Nothing is
 * looked up on disk here, so the caller must fill in the summary first.
 */
#include "evidence/readme_text.h"

#include "common/command_line_time.h"

namespace vestra {
namespace {

const QString kUnknownHolder = QStringLiteral("持卡人不明");

} // namespace

QString readme_text(const PackageSummary &summary)
{
    QStringList lines;
    lines << QStringLiteral("證據匯出") << QStringLiteral("門（參數檔）：%1").arg(summary.door)
          << QStringLiteral("位置：%1").arg(summary.location)
          << QStringLiteral("時間：%1").arg(command_line_time(summary.window.at))
          << QStringLiteral("範圍：%1 至 %2（前 %3 秒，後 %4 秒）")
                 .arg(command_line_time(summary.window.from()),
                      command_line_time(summary.window.to()))
                 .arg(summary.window.before_s)
                 .arg(summary.window.after_s)
          << QStringLiteral("電腦名稱：%1").arg(summary.computer)
          << QStringLiteral("匯出時間：%1").arg(command_line_time(summary.made)) << QString();

    lines << QStringLiteral("範圍內的刷卡與開門：");
    if (summary.swipes.isEmpty())
        lines << QStringLiteral("  （無）");
    for (const PackageSummary::Swipe &swipe : summary.swipes) {
        // The arg call with several strings fills all four marks in one pass, so a "%1" inside a
        // holder's name stays plain text.
        lines << QStringLiteral("  %1  卡號 %2  %3  %4")
                     .arg(command_line_time(swipe.when), swipe.card,
                          swipe.holder.isEmpty() ? kUnknownHolder
                                                 : QStringLiteral("持卡人 ") + swipe.holder,
                          swipe.what.trimmed());
    }
    lines << QString() << QStringLiteral("檔案：");
    for (const PackageSummary::File &file : summary.files)
        lines << QStringLiteral("  %1：%2").arg(file.name, file.about);
    // These two entries are added here, so summary.files should not hold them or they would show
    // twice. The single arg fills both %1 marks of the checksum line.
    lines << QStringLiteral("  %1：本說明").arg(package_file::kReadme)
          << QStringLiteral("  %1：其他每個檔案的 SHA-256，以 sha256sum -c %1 檢查")
                 .arg(package_file::kSums);
    lines << QString() << QStringLiteral("未找到：");
    if (summary.not_found.isEmpty())
        lines << QStringLiteral("  （無）");
    for (const QString &missing : summary.not_found)
        lines << QStringLiteral("  ") + missing;
    return lines.join(u'\n') + u'\n';
}

} // namespace vestra
