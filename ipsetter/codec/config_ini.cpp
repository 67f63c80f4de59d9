#include "ipsetter/codec/config_ini.h"

#include <QHash>

namespace vestra {

namespace {

using Values = QHash<QByteArray, QByteArray>;

// Lines as a reader that stops at each line feed sees them; the text after
// the last line feed is a line when it is not empty.
QList<QByteArrayView> split_lines(QByteArrayView file)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    while (start < file.size()) {
        const qsizetype end = file.indexOf('\n', start);
        if (end < 0) {
            lines.append(file.sliced(start));
            break;
        }
        lines.append(file.sliced(start, end + 1 - start));
        start = end + 1;
    }
    return lines;
}

QByteArrayView content(QByteArrayView line)
{
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    return line;
}

QByteArray without_cr(QByteArrayView line)
{
    QByteArray text = content(line).toByteArray();
    text.replace("\r", "");
    return text;
}

Values wireless_values(const WlanSettings &s, bool keep_address_at_boot)
{
    Values values{
        {"<reset system>", "YES"},
        {"<install enabled>", keep_address_at_boot ? "NO" : "YES"},
        {"<SSID>", s.ssid.toLatin1()},
        {"<wireless mode>", s.adhoc ? "1" : "0"},
        {"<channel>", QByteArray::number(s.channel)},
        {"<Tx rate>", tx_rate_config_text(s.tx_rate_index).toLatin1()},
        {"<preamble>", preamble_text(s.preamble_index).toLatin1()},
        {"<data encryption>", s.encryption ? "YES" : "NO"},
    };
    if (s.encryption) {
        values.insert("<authentication mode>", auth_mode_config_text(s.auth_mode_index).toLatin1());
        values.insert("<key length>", key_length_text(s.key_length_index).toLatin1());
        values.insert("<key format>", s.hex_format ? "HEX" : "ASCII");
        values.insert("<key select>", QByteArray::number(s.key_in_use));
        for (int i = 0; i < 4; ++i)
            values.insert("<key " + QByteArray::number(i + 1) + '>',
                          s.keys[static_cast<std::size_t>(i)].toLatin1());
    }
    return values;
}

} // namespace

QByteArray rewrite_config_wireless(QByteArrayView file, const WlanSettings &settings,
                                   bool keep_address_at_boot)
{
    const Values values = wireless_values(settings, keep_address_at_boot);
    const QList<QByteArrayView> lines = split_lines(file);
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = without_cr(lines[i]);
        out += line + "\r\n";
        const auto value = values.constFind(line);
        if (value == values.cend())
            continue;
        out += *value + "\r\n";
        ++i; // the old value line, if there is one, is replaced
    }
    return out;
}

QByteArray rewrite_config_boot(QByteArrayView file)
{
    const QList<QByteArrayView> lines = split_lines(file);
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArrayView line = lines[i];
        out += line;
        const QByteArrayView tag = content(line);
        if (tag != "<reset system>" && tag != "<install enabled>")
            continue;
        const QByteArrayView ending = line.sliced(tag.size());
        if (i + 1 < lines.size()) {
            const QByteArrayView old_value = lines[++i];
            out += "NO" + old_value.sliced(content(old_value).size()).toByteArray();
        } else if (ending.contains('\n')) {
            // The file ends on the tag's line: the value's line ends as a
            // line does there, stray carriage returns not copied.
            out += ending.contains('\r') ? "NO\r\n" : "NO\n";
        } else {
            // The file ends on the tag (stray carriage returns are no line
            // end): end its line, then the value.
            out += "\r\nNO";
        }
    }
    return out;
}

} // namespace vestra
