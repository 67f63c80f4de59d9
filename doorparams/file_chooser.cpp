/*
 * Decides what follows each chooser button by checking names and folders on disk. add() and
 * select() only inspect the disk and return a step for the window to carry out, while the two
 * folder functions change the disk at once and return a refusal text or an empty string.
 */
#include "doorparams/file_chooser.h"

#include "common/paths.h"

#include <QDir>
#include <QFileInfo>

namespace vestra {

const QString FileChooser::kNoName = QStringLiteral("尚未選擇或輸入參數檔案名稱");
const QString FileChooser::kOverwriteQuestion =
    QStringLiteral("選擇或輸入參數檔案名稱已存在，是否繼續進行?");
const QString FileChooser::kMissingFile = QStringLiteral("選擇或輸入參數檔案名稱不存在");
const QString FileChooser::kFolderRefused = QStringLiteral("資料夾已存在或命名不符規則");
const QString FileChooser::kFolderNotEmpty = QStringLiteral("該資料夾非空資料夾，無法進行刪除");

FileChooser::Step FileChooser::add(const QString &folder, const QString &name)
{
    if (name.isEmpty())
        return {Step::Kind::refuse, kNoName, {}};
    QString path = join_path(folder, name);
    // Only these two spellings count: "a.ZEL" stays as it is, "a.Zel" becomes "a.Zel.zel".
    if (!path.endsWith(u".zel") && !path.endsWith(u".ZEL"))
        path += u".zel";
    // The test follows the suffix step, so it looks at the final name.
    if (QFileInfo::exists(from_native(path)))
        return {Step::Kind::confirm_overwrite, kOverwriteQuestion, path};
    return {Step::Kind::accept, {}, path};
}

FileChooser::Step FileChooser::select(const QString &folder, const QString &name)
{
    if (name.isEmpty())
        return {Step::Kind::refuse, kNoName, {}};
    const QString path = join_path(folder, name);
    // isFile() also turns down a folder of that name.
    if (!QFileInfo(from_native(path)).isFile())
        return {Step::Kind::refuse, kMissingFile, {}};
    return {Step::Kind::accept, {}, path};
}

QString FileChooser::create_folder(const QString &parent, const QString &answer)
{
    // The answer names one folder inside parent, never a path elsewhere.
    const bool plain_name =
        !answer.contains(u'/') && !answer.contains(u'\\') && answer != u"." && answer != u"..";
    if (!plain_name || !QDir(from_native(parent)).mkdir(answer))
        return kFolderRefused;
    return {};
}

QString FileChooser::remove_folder(const QString &folder)
{
    const QString path = from_native(folder);
    // rmdir removes only an empty folder, so its failure serves as the check for contents.
    if (folder.isEmpty() || !QFileInfo(path).isDir() || !QDir().rmdir(path))
        return kFolderNotEmpty;
    return {};
}

} // namespace vestra
