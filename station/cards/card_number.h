#pragma once

#include <QString>

#include <optional>

namespace vestra {

// A card's 32-bit identifier is written in one of two decimal forms:
//  - two halves ("WG"), the stored form: HHHHHLLLLL, each half 00000..65535;
//  - single number ("ABA"): the identifier itself, zero-padded to 10 digits.
enum class CardForm { wg, aba };

constexpr int kCardNoDigits = 10;

// Zero-padded on the left to 10 characters; longer texts stay as they are.
QString pad_card_no(QStringView text);

// Ten digits whose halves are each at most 65535.
bool is_wg_number(QStringView text);

// Single-number form to two halves; nothing when the text is not 1 to 10
// digits or the value does not fit 32 bits.
std::optional<QString> aba_to_wg(QStringView aba);
// Two halves to the single-number form; nothing unless a valid WG number.
std::optional<QString> wg_to_aba(QStringView wg);

// The stored number for a number typed in the given form.
std::optional<QString> typed_card_no(QStringView typed, CardForm form);
// The stored card number as the window shows it in form; a stored number
// that is not a valid WG number is shown as stored.
QString shown_card_no(const QString &card_no, CardForm form);
// The stored number for a number read from an import file: padded to 10
// digits, kept when it is already two halves, otherwise converted.
std::optional<QString> imported_card_no(QStringView number);

// Eight upper-case hexadecimal digits of a stored number, four per half, as
// the controller reports a card; nothing unless a valid WG number.
std::optional<QString> card_code_of(QStringView card_no);
// Controllers disagree on the top byte, so what names the card in a code is
// its last six hexadecimal digits, here as a number; nothing when the code
// does not end in six of them.
std::optional<quint32> card_code_key(QStringView code);

} // namespace vestra
