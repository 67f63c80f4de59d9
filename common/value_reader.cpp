/*
 * Splits decoded file text into typed values and joins values back into a comma-separated line.
 * Each call of next() skips leading spaces, picks a reader by the first character and the quoting
 * rule, then steps over one separator. pos_ and after_comma_ carry the state between calls, so
 * values come strictly in order.
 */
#include "common/value_reader.h"

namespace vestra {
namespace {

bool is_line_end(QChar c)
{
    return c == u'\r' || c == u'\n';
}

FieldValue classify_plain(const QString &token)
{
    // An empty plain token gives an empty value, while a quoted "" gives a text of length zero.
    if (token.isEmpty())
        return {};
    if (token.compare(u"#TRUE#", Qt::CaseInsensitive) == 0)
        return FieldValue::boolean(true);
    if (token.compare(u"#FALSE#", Qt::CaseInsensitive) == 0)
        return FieldValue::boolean(false);
    if (is_numeric_literal(token))
        return FieldValue::number_text(token);
    return FieldValue::text(token);
}

} // namespace

ValueReader::ValueReader(QString text, Quoting quoting)
    : text_(std::move(text))
    , quoting_(quoting)
{}

std::optional<FieldValue> ValueReader::next()
{
    if (at_end()) {
        // "1," gives 1, then one empty value for the comma, then nothing; clearing the flag ends
        // the sequence.
        if (!after_comma_)
            return std::nullopt;
        after_comma_ = false;
        return FieldValue();
    }
    while (pos_ < text_.size() && text_[pos_] == u' ')
        ++pos_;
    const bool quoted = pos_ < text_.size() && text_[pos_] == u'"';
    FieldValue value = !quoted                              ? read_plain()
                       : quoting_ == Quoting::to_next_quote ? read_quoted()
                                                            : read_quoted_to_field_end();
    skip_separator();
    return value;
}

FieldValue ValueReader::read_quoted()
{
    const qsizetype start = ++pos_;
    // The search passes over line ends, so a text may span lines; without a closing quote it takes
    // all that is left.
    qsizetype end = text_.indexOf(u'"', start);
    if (end < 0)
        end = text_.size();
    const QString value = text_.mid(start, end - start);
    pos_ = std::min(end + 1, text_.size());
    while (pos_ < text_.size() && text_[pos_] != u',' && !is_line_end(text_[pos_]))
        ++pos_;
    return FieldValue::text(value);
}

FieldValue ValueReader::read_quoted_to_field_end()
{
    QString value;
    for (++pos_; pos_ < text_.size() && !is_line_end(text_[pos_]); ++pos_) {
        if (text_[pos_] != u'"') {
            value += text_[pos_];
            continue;
        }
        const qsizetype after = pos_ + 1;
        // With "a"b",2 the quote before b is dropped and the one before the comma closes the text,
        // giving ab.
        if (after == text_.size() || text_[after] == u',' || is_line_end(text_[after])) {
            pos_ = after;
            break;
        }
    }
    return FieldValue::text(value);
}

FieldValue ValueReader::read_plain()
{
    const qsizetype start = pos_;
    while (pos_ < text_.size() && text_[pos_] != u',' && !is_line_end(text_[pos_]))
        ++pos_;
    QString token = text_.mid(start, pos_ - start);
    if (quoting_ == Quoting::to_field_end)
        token.remove(u'"');
    // Done after the quotes are dropped, so spaces that stood before a stray closing quote go too.
    while (token.endsWith(u' '))
        token.chop(1);
    return classify_plain(token);
}

void ValueReader::skip_separator()
{
    after_comma_ = false;
    if (pos_ >= text_.size())
        return;
    if (text_[pos_] == u',') {
        ++pos_;
        after_comma_ = true;
        return;
    }
    // CR LF is consumed as one line end; otherwise the LF would be read as an extra empty value.
    if (text_[pos_] == u'\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == u'\n')
        ++pos_;
    ++pos_;
}

QString write_values(const QList<FieldValue> &values)
{
    QStringList tokens;
    tokens.reserve(values.size());
    for (const FieldValue &value : values)
        tokens.append(value.to_token());
    return tokens.join(u',');
}

} // namespace vestra
