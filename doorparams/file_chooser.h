#pragma once

#include <QString>

namespace vestra {

// The decisions behind the chooser's buttons, free of widgets.
class FileChooser
{
public:
    // What the window does next after a button.
    struct Step
    {
        enum class Kind { refuse, confirm_overwrite, accept };
        Kind kind;
        QString message; // refusal text or the overwrite question
        QString path;    // the file, for confirm_overwrite and accept
    };

    // "新增": names a new file in folder; ".zel" is added unless the name ends
    // in ".zel" or ".ZEL" exactly.
    static Step add(const QString &folder, const QString &name);
    // "選擇": an existing file in folder, the name taken as typed.
    static Step select(const QString &folder, const QString &name);

    // "新增資料夾": creates parent/answer; the refusal text, or empty on success.
    static QString create_folder(const QString &parent, const QString &answer);
    // "刪除資料夾": removes an empty folder; the refusal text, or empty on success.
    static QString remove_folder(const QString &folder);

    static const QString kNoName;
    static const QString kOverwriteQuestion;
    static const QString kMissingFile;
    static const QString kFolderRefused;
    static const QString kFolderNotEmpty;
};

} // namespace vestra
