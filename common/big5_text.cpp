#include "common/big5_text.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace vestra {
namespace {

constexpr char kCodecName[] = "CP950";
constexpr char16_t kIcuSubstitute = 0x1A;

} // namespace

QString decode_cp950(const QByteArray &bytes)
{
    QStringDecoder decoder(kCodecName);
    // ICU keeps a dangling lead byte back, waiting for more input; a sentinel
    // line end forces it out as an invalid pair.
    QString text = decoder(bytes + '\n');
    if (text.endsWith(u'\n'))
        text.chop(1);
    // ICU marks bytes it cannot map with SUB; a file that holds no SUB of its
    // own gets the Unicode replacement character instead.
    if (!bytes.contains('\x1a'))
        text.replace(QChar(kIcuSubstitute), QChar(QChar::ReplacementCharacter));
    return text;
}

QByteArray encode_cp950(QStringView text)
{
    QStringEncoder encoder(kCodecName);
    QByteArray bytes = encoder(text);
    bytes.replace('\x1a', '?');
    return bytes;
}

QStringList split_lines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start).toString());
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start).toString());
    return lines;
}

QString join_lines_crlf(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + u"\r\n";
    return text;
}

} // namespace vestra
