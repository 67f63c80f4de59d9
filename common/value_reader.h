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
// ends one.
class ValueReader
{
public:
    explicit ValueReader(QString text);

    bool at_end() const { return pos_ >= text_.size(); }
    // The next value; nothing once the text is used up.
    std::optional<FieldValue> next();

private:
    FieldValue read_quoted();
    FieldValue read_plain();
    void skip_separator();

    QString text_;
    qsizetype pos_ = 0;
};

// Values joined as a file line would hold them: tokens separated by commas.
QString write_values(const QList<FieldValue> &values);

} // namespace vestra
