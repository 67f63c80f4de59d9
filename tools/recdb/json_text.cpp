/*
 * Builds JSON as plain text from the inside out: strings are quoted and escaped first, then pasted
 * unchanged into arrays and objects.
 */
#include "tools/recdb/json_text.h"

using namespace Qt::StringLiterals;

namespace vestra {

QString json_string(const QString &text)
{
    QString out = u"\""_s;
    for (const QChar ch : text) {
        if (ch == u'"' || ch == u'\\')
            out += u'\\' + QString(ch);
        else if (ch < u' ')
            out += u"\\u"_s + QString::number(ch.unicode(), 16).rightJustified(4, u'0');
        else
            out += ch;
    }
    return out + u'"';
}

QString json_object(const QList<std::pair<const char *, QString>> &fields)
{
    QStringList parts;
    for (const auto &[key, value] : fields)
        parts.append(json_string(QString::fromLatin1(key)) + u": "_s + value);
    return u'{' + parts.join(u", "_s) + u'}';
}

QString json_array(const QStringList &values)
{
    return u'[' + values.join(u", "_s) + u']';
}

} // namespace vestra
