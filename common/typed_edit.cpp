/*
 * Compares the text before and after an edit by character counts and by length.
 */
#include "common/typed_edit.h"

#include <QHash>

namespace vestra {

QString characters_added(QStringView before, QStringView after)
{
    QHash<char16_t, qsizetype> held;
    for (const QChar c : before)
        ++held[c.unicode()];
    QString added;
    for (const QChar c : after) {
        // From "ab" to "aba", the first a and b use up their counts and the second a is added.
        qsizetype &count = held[c.unicode()];
        if (count > 0)
            --count;
        else
            added += c;
    }
    return added;
}

bool within_typing_limit(QStringView before, QStringView after, qsizetype limit)
{
    return limit <= 0 || after.size() <= limit || after.size() <= before.size();
}

} // namespace vestra
