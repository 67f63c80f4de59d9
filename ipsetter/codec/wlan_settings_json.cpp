/*
 * Reads one JSON object into a WlanSettings that starts with its initial values. Listed texts
 * become positions, with -1 for an unknown one, and a single test at the end then refuses the
 * whole object. The characters and lengths of the SSID and keys are not checked here;
 * validate_wlan_settings does that.
 */
#include "ipsetter/codec/wlan_settings_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vestra {

namespace {

// The position of the member's text in choices, or -1.
int choice(const QJsonObject &object, const char *name, std::initializer_list<const char *> choices,
           int initial)
{
    const QJsonValue value = object.value(QLatin1StringView(name));
    if (value.isUndefined())
        return initial;
    // A number is compared by its text, so 5.5 and "5.5" both give position 2 of the transmit
    // rates. A value such as true or null gives an empty text, which matches no choice and ends as
    // -1.
    const QString text = value.isDouble() ? QString::number(value.toDouble()) : value.toString();
    int index = 0;
    for (const char *candidate : choices) {
        if (text.compare(QLatin1StringView(candidate), Qt::CaseInsensitive) == 0)
            return index;
        ++index;
    }
    return -1;
}

} // namespace

// Both failure paths write through error, so it must point to a string.
std::optional<WlanSettings> wlan_settings_from_json(const QByteArray &json, QString *error)
{
    QJsonParseError parse_error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse_error);
    if (!document.isObject()) {
        *error = QStringLiteral("not a JSON object: ") + parse_error.errorString();
        return std::nullopt;
    }
    const QJsonObject o = document.object();
    WlanSettings s;
    const int mode = choice(o, "mode", {"infrastructure", "adhoc"}, 0);
    s.adhoc = mode == 1;
    s.ssid = o.value(QLatin1StringView("ssid")).toString(s.ssid);
    s.channel = o.value(QLatin1StringView("channel")).toInt(s.channel);
    s.tx_rate_index = choice(o, "tx_rate", {"1", "2", "5.5", "11", "22"}, s.tx_rate_index);
    s.preamble_index = choice(o, "preamble", {"long", "short"}, s.preamble_index);
    s.encryption = o.value(QLatin1StringView("encryption")).toBool(s.encryption);
    s.auth_mode_index = choice(o, "auth_mode", {"auto", "shared", "open"}, s.auth_mode_index);
    s.key_length_index = choice(o, "key_length", {"64", "128", "256"}, s.key_length_index);
    const int format = choice(o, "key_format", {"ASCII", "HEX"}, 0);
    s.hex_format = format == 1;
    s.key_in_use = o.value(QLatin1StringView("key_in_use")).toInt(s.key_in_use);
    const QJsonArray keys = o.value(QLatin1StringView("keys")).toArray();
    // Stopping at four keeps a longer array from writing past s.keys; with fewer entries the
    // remaining keys stay empty.
    for (qsizetype i = 0; i < keys.size() && i < 4; ++i)
        s.keys[static_cast<std::size_t>(i)] = keys[i].toString();
    // mode and format need their own test because the flags made from them hide a -1: an unknown
    // mode would pass as infrastructure.
    if (mode < 0 || format < 0 || keys.size() > 4 || !wlan_settings_in_range(s)) {
        *error = QStringLiteral("a wireless setting is out of its range");
        return std::nullopt;
    }
    return s;
}

} // namespace vestra
