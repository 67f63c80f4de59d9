/*
 * Converts card numbers between the two-halves form, the single decimal number and the hexadecimal
 * code. The two-halves form writes the upper and lower 16 bits of a 32-bit number as five decimal
 * digits each: 19999999 is 305 * 65536 + 11519, so it becomes 0030511519. Conversions give nothing
 * for input that does not fit, and shown_card_no then falls back to the stored text.
 */
#include "station/cards/card_number.h"

#include <algorithm>

namespace vestra {
namespace {

constexpr quint64 kHalf = 65536;
constexpr quint64 kLargestId = 0xFFFFFFFFu;
constexpr int kHalfDigits = 5;
constexpr int kMatchedHexDigits = 6;

bool all_digits(QStringView text)
{
    // toULongLong would also accept a plus sign or leading spaces, so the characters are checked
    // here first.
    return !text.isEmpty()
           && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString decimal(quint64 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

int hex_digit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

QString hex4(quint64 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString pad_card_no(QStringView text)
{
    // Longer text is not cut; the length checks in is_wg_number and aba_to_wg refuse it.
    return text.toString().rightJustified(kCardNoDigits, u'0');
}

bool is_wg_number(QStringView text)
{
    return text.size() == kCardNoDigits && all_digits(text)
           && text.left(kHalfDigits).toULongLong() < kHalf
           && text.mid(kHalfDigits).toULongLong() < kHalf;
}

std::optional<QString> aba_to_wg(QStringView aba)
{
    if (aba.size() > kCardNoDigits || !all_digits(aba))
        return std::nullopt;
    const quint64 id = aba.toULongLong();
    // Ten digits can reach 9999999999, but above 4294967295 the upper half would no longer fit
    // below 65536.
    if (id > kLargestId)
        return std::nullopt;
    return decimal(id / kHalf, kHalfDigits) + decimal(id % kHalf, kHalfDigits);
}

std::optional<QString> wg_to_aba(QStringView wg)
{
    if (!is_wg_number(wg))
        return std::nullopt;
    const quint64 id =
        wg.left(kHalfDigits).toULongLong() * kHalf + wg.mid(kHalfDigits).toULongLong();
    return decimal(id, kCardNoDigits);
}

std::optional<QString> typed_card_no(QStringView typed, CardForm form)
{
    if (form == CardForm::aba)
        return aba_to_wg(typed);
    if (!is_wg_number(typed))
        return std::nullopt;
    return typed.toString();
}

QString shown_card_no(const QString &card_no, CardForm form)
{
    if (form == CardForm::wg)
        return card_no;
    return wg_to_aba(card_no).value_or(card_no);
}

std::optional<QString> imported_card_no(QStringView number)
{
    const QString padded = pad_card_no(number);
    // The two-halves reading is tried first. "0019999999" fails it because 99999 is not below
    // 65536, and is then converted as a single number to 0030511519.
    if (is_wg_number(padded))
        return padded;
    return aba_to_wg(padded);
}

std::optional<QString> card_code_of(QStringView card_no)
{
    if (!is_wg_number(card_no))
        return std::nullopt;
    // For 0030511519 the halves 305 and 11519 give 0131 and 2CFF, together 01312CFF.
    return hex4(card_no.left(kHalfDigits).toULongLong())
           + hex4(card_no.mid(kHalfDigits).toULongLong());
}

std::optional<quint32> card_code_key(QStringView code)
{
    if (code.size() < kMatchedHexDigits)
        return std::nullopt;
    quint32 key = 0;
    // Only the last six digits count, and earlier ones are not even checked: 01312CFF gives
    // 0x312CFF. Codes that differ only before these digits therefore share a key.
    for (const QChar c : code.right(kMatchedHexDigits)) {
        const int digit = hex_digit(c);
        if (digit < 0)
            return std::nullopt;
        key = key << 4 | quint32(digit);
    }
    return key;
}

} // namespace vestra
