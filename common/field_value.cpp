/*
 * Stores a value as its kind and one text, and derives numbers, truth values and file tokens from
 * that text when asked. One pattern anchored at the start serves both numeric checks: what it
 * matches is the leading number, and a match as long as the text makes it a literal.
 */
#include "common/field_value.h"

#include <QRegularExpression>

namespace vestra {
namespace {

const QString kTrue = QStringLiteral("#TRUE#");
const QString kFalse = QStringLiteral("#FALSE#");

const QRegularExpression &leading_number_pattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)"));
    return pattern;
}

} // namespace

FieldValue FieldValue::text(const QString &value)
{
    return {Kind::text, value};
}

FieldValue FieldValue::number(double value)
{
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is written as 0.3.
    return {Kind::number, QString::number(value, 'g', 15)};
}

FieldValue FieldValue::number_text(const QString &digits)
{
    return {Kind::number, digits};
}

FieldValue FieldValue::boolean(bool value)
{
    return {Kind::boolean, value ? kTrue : kFalse};
}

QString FieldValue::to_text() const
{
    return text_;
}

double FieldValue::to_number() const
{
    return leading_number(text_);
}

int FieldValue::to_int() const
{
    const double value = to_number();
    // Casting a double outside the int range is undefined, so such values stop at the limits.
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

bool FieldValue::to_bool() const
{
    switch (kind_) {
    case Kind::empty:
        return false;
    case Kind::boolean:
        return text_ == kTrue;
    case Kind::number:
    case Kind::text:
        // Only a complete literal equal to zero is false: "0.0" is false, while "0x" and an empty
        // text are true.
        return !(is_numeric_literal(text_.trimmed()) && to_number() == 0);
    }
    return false;
}

QString FieldValue::to_token() const
{
    if (kind_ != Kind::text)
        return text_;
    // Texts have no escape: a quote or a line break would end the value early
    // and shift every later one when the file is read back.
    QString text = text_;
    text.remove(u'"').remove(u'\r').remove(u'\n');
    return u'"' + text + u'"';
}

double leading_number(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    const QRegularExpressionMatch match = leading_number_pattern().match(trimmed);
    if (!match.hasMatch())
        return 0;
    // "12abc" gives 12, and "1e" gives 1 because an exponent without digits is not matched.
    return match.capturedView(0).toDouble();
}

bool is_numeric_literal(QStringView text)
{
    const QRegularExpressionMatch match = leading_number_pattern().match(text);
    return match.hasMatch() && match.capturedLength(0) == text.size();
}

} // namespace vestra
