/*
 * Works on clips purely through their file names: labels, filters and the days of a month are all
 * read from the characters of YYMMDD-hhmmss-X.hgd, without opening a file. Folders arrive in
 * native form and pass through from_native before QDir sees them.
 */
#include "replay/clip_list.h"

#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace vestra {

QString event_category(const QString &letter)
{
    static const QHash<QString, QString> categories = {
        {u"R"_s, u"門鈴"_s},         {u"D"_s, u"門窗感應器"_s}, {u"M"_s, u"移動偵測"_s},
        {u"P"_s, u"連續密碼錯誤"_s}, {u"C"_s, u"刷卡錄影"_s},   {u"E"_s, u"錄影"_s},
        {u"S"_s, u"特殊功能"_s},
    };
    // An unknown letter is returned as its own category.
    return categories.value(letter, letter);
}

ClipLabels clip_labels(const QString &name)
{
    // Positions counted from 1 as in the name: 1-6 date, 8-13 time, 15 the event.
    return {name.mid(0, 2) + u'/' + name.mid(2, 2) + u'/' + name.mid(4, 2),
            name.mid(7, 2) + u':' + name.mid(9, 2) + u':' + name.mid(11, 2),
            event_category(name.mid(14, 1))};
}

QString day_pattern(const QDate &day)
{
    return day.toString(u"yyMMdd"_s) + u"-*.hgd"_s;
}

// Choosing 14 turns 240315-*.hgd into 240315-14*.hgd, and choosing 15 next replaces the 14. From
// *.hgd the result is *-14*.hgd, whose dash sits at index 1, so a later hour again applies to all
// days.
QString hour_pattern(const QString &current, const QString &hour)
{
    // A day pattern has its first "-" in position 7.
    if (current.indexOf(u'-') >= 6)
        return current.left(7) + hour + u"*.hgd"_s;
    return u"*-"_s + hour + u"*.hgd"_s;
}

QStringList list_clips(const QString &folder, const QString &pattern)
{
    // An empty string would make QDir mean the current directory.
    if (folder.isEmpty())
        return {};
    return QDir(from_native(folder)).entryList({pattern}, QDir::Files, QDir::Name);
}

QSet<int> clip_days(const QString &folder, int year, int month)
{
    QSet<int> days;
    const QDate first(year, month, 1);
    if (folder.isEmpty() || !first.isValid())
        return days;
    const QString pattern = first.toString(u"yyMM"_s) + u"[0-3][0-9]-*.hgd"_s;
    for (const QString &name : QDir(from_native(folder)).entryList({pattern}, QDir::Files)) {
        const int day = name.mid(4, 2).toInt();
        // The pattern also lets through days such as 00 or 39, which are dropped here.
        if (QDate(year, month, day).isValid())
            days.insert(day);
    }
    return days;
}

bool delete_clip(const QString &folder, const QString &name)
{
    // filePath returns an absolute name unchanged and keeps .. in a relative one, so names with
    // separators are refused before the path is built.
    if (folder.isEmpty() || name.isEmpty() || name == u"." || name == u".." || name.contains(u'/')
        || name.contains(u'\\'))
        return false;
    const QString path = QDir(from_native(folder)).filePath(name);
    return QFileInfo(path).isFile() && QFile::remove(path);
}

int delete_listed_clips(const QString &folder, const QStringList &names,
                        const std::function<void(int row)> &before_each)
{
    int deleted = 0;
    for (int row = 0; row < names.size(); ++row) {
        if (before_each)
            before_each(row);
        // Adds 1 for a deletion and 0 for a failure.
        deleted += delete_clip(folder, names[row]);
    }
    return deleted;
}

} // namespace vestra
