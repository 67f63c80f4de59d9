#include "common/big5_text.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace vestra {
namespace {

// ICU's "CP950" is IBM's table, which maps F9 DA, A1 E3, A3 E1 and others
// differently from the files Windows writes.
constexpr char kCodecName[] = "windows-950";
constexpr char16_t kIcuSubstitute = 0x1A;

} // namespace

const QString kBig5Missing =
    QStringLiteral("這個程式所用的 ICU 沒有 Big5 (windows-950) 字碼表，無法讀寫檔案。");

bool big5_available()
{
    static const bool available =
        QStringDecoder(kCodecName).isValid() && QStringEncoder(kCodecName).isValid();
    return available;
}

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
    // ICU writes SUB for what the table lacks; a text that holds a SUB of its
    // own keeps every SUB, as the reader keeps them.
    if (!text.contains(QChar(kIcuSubstitute)))
        bytes.replace('\x1a', '?');
    return bytes;
}

QString characters_outside_cp950(QStringView text)
{
    QString outside;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        const QStringView character = text.sliced(i, length);
        i += length;
        // A fresh encoder per character: its error flag is that character's.
        // Half of a surrogate pair is no character at all.
        QStringEncoder encoder(kCodecName);
        const QByteArray encoded = encoder.encode(character);
        const bool held = !encoded.isEmpty() && !encoder.hasError()
                          && !(length == 1 && character[0].isSurrogate());
        if (!held && !outside.contains(character))
            outside += character;
    }
    return outside;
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
