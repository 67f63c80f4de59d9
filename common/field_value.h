#pragma once

#include <QString>

namespace vestra {

// One loosely typed value of the suite's delimited text files: a quoted
// text, a plain number, #TRUE#/#FALSE#, or no value. Numbers keep the text
// they were read or written as, so a file reads and writes back unchanged.
class FieldValue
{
public:
    enum class Kind { empty, text, number, boolean };

    FieldValue() = default;
    static FieldValue text(const QString &value);
    static FieldValue number(double value);
    static FieldValue number_text(const QString &digits); // already a numeric literal
    static FieldValue boolean(bool value);

    Kind kind() const { return kind_; }
    bool is_empty() const { return kind_ == Kind::empty; }

    // The text form: the text itself, the number as written, #TRUE#/#FALSE#.
    QString to_text() const;
    // Numeric value of a leading number of the text form; 0 when there is none.
    double to_number() const;
    // Whole-number conversion of to_number(), truncating toward zero.
    int to_int() const;
    // A flag is set when its numeric value is not 0.
    bool to_flag() const { return to_number() != 0; }
    // False for #FALSE#, a value of number 0 or no value; true otherwise.
    bool to_bool() const;

    // The token as it stands in a file: "text", 12, #TRUE#, or nothing. A
    // text loses its double quotes and line breaks, which no file can hold.
    QString to_token() const;

    friend bool operator==(const FieldValue &, const FieldValue &) = default;

private:
    FieldValue(Kind kind, QString text)
        : kind_(kind)
        , text_(std::move(text))
    {}

    Kind kind_ = Kind::empty;
    QString text_;
};

// Numeric value of the leading number in text (spaces skipped first), as a
// BASIC-style Val would take it; 0 when text has no leading number.
double leading_number(QStringView text);

// True when the whole of text is a number literal: [+-]digits[.digits][e[+-]digits].
bool is_numeric_literal(QStringView text);

} // namespace vestra
