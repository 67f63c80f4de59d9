#pragma once

#include "common/field_value.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vestra {

// Reads delimited values one after another from decoded file text:
//  - spaces before a value are skipped;
//  - "text" runs to the next quote, then the rest up to a comma or line end
//    is skipped;
//  - otherwise the value runs to the next comma or line end, trailing spaces
//    removed: #TRUE#/#FALSE#, a number, empty (no value) or else a text.
// A comma outside quotes separates values; a line end (CR LF, LF or CR)
// ends one. A comma at the very end of the text is followed by one more,
// empty, value.
class ValueReader
{
public:
    enum class Quoting {
        // Parameter files and the door list: a text runs to the next quote.
        to_next_quote,
        // Card lines, written without escaping by older programs, may hold a
        // stray quote inside a text: a text runs to a quote followed by a
        // comma or the line end, and quotes inside it (or in a plain value)
        // are dropped; commas inside it are kept.
        to_field_end,
    };

    explicit ValueReader(QString text, Quoting quoting = Quoting::to_next_quote);

    bool at_end() const { return pos_ >= text_.size(); }
    // The next value; nothing once the text is used up.
    std::optional<FieldValue> next();

private:
    FieldValue read_quoted();
    FieldValue read_quoted_to_field_end();
    FieldValue read_plain();
    void skip_separator();

    QString text_;
    Quoting quoting_;
    qsizetype pos_ = 0;
    bool after_comma_ = false;
};

// Values joined as a file line would hold them: tokens separated by commas.
QString write_values(const QList<FieldValue> &values);

} // namespace vestra
