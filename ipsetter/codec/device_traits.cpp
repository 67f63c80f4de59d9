/*
 * Works out from a device's name what the list shows of it. device_traits splits a DHCP host name,
 * replaces the model IP2001 by a VS model and holds the version against a table of minimums. Names
 * from search replies take another path, through model_of_server_name and search_model_wireless,
 * whose wireless test is narrower than the DHCP one.
 */
#include "ipsetter/codec/device_traits.h"

#include <QStringList>

namespace vestra {

namespace {

struct MinimumVersion
{
    // Sized for the longest row; the unused places are empty and minimum_version skips them, so an
    // empty model matches nothing.
    QLatin1StringView models[7];
    QLatin1StringView version;
};

// Firmware older than these does not answer searches.
const MinimumVersion kMinimumVersions[] = {
    {{QLatin1StringView("IP3133")}, QLatin1StringView("0102")},
    {{QLatin1StringView("IP3132"), QLatin1StringView("IP31x2"), QLatin1StringView("IP31X2")},
     QLatin1StringView("0104")},
    {{QLatin1StringView("IP31x1"), QLatin1StringView("IP31X1"), QLatin1StringView("VS3102")},
     QLatin1StringView("0109")},
    {{QLatin1StringView("IP21x2"), QLatin1StringView("IP21X2"), QLatin1StringView("IP21x1"),
      QLatin1StringView("IP21X1"), QLatin1StringView("VS2402"), QLatin1StringView("VS2401"),
      QLatin1StringView("VS2101")},
     QLatin1StringView("0300")},
};

std::optional<QLatin1StringView> minimum_version(const QString &model)
{
    for (const MinimumVersion &entry : kMinimumVersions)
        for (const QLatin1StringView name : entry.models)
            if (!name.isEmpty() && model == name)
                return entry.version;
    return std::nullopt;
}

// Only the first four characters count; a shorter version is lower than
// any longer one it begins.
bool version_below(const QString &version, QLatin1StringView minimum)
{
    // Compared as text, not as numbers: "0103b" is cut to "0103" and is below "0104". An empty
    // version is below every minimum in the table.
    return QStringView(version).left(4).compare(minimum, Qt::CaseSensitive) < 0;
}

} // namespace

HostNameParts split_host_name(const QString &host_name)
{
    HostNameParts parts;
    const qsizetype first = host_name.indexOf(QLatin1Char('-'));
    if (first < 0) {
        parts.model = host_name;
        return parts;
    }
    parts.model = host_name.left(first);
    const qsizetype second = host_name.indexOf(QLatin1Char('-'), first + 1);
    // With a single dash the same text is both brand and version: "IP3132-0104" gives "0104" for
    // each. In "A-B-C-D" the brand is B, the version D, and C is dropped.
    parts.brand =
        second < 0 ? host_name.mid(first + 1) : host_name.mid(first + 1, second - first - 1);
    parts.version = host_name.mid(host_name.lastIndexOf(QLatin1Char('-')) + 1);
    return parts;
}

DeviceTraits device_traits(const std::optional<QString> &host_name)
{
    DeviceTraits traits;
    if (!host_name)
        return traits;
    if (host_name->isEmpty()) {
        traits.drm_support = true;
        return traits;
    }
    HostNameParts parts = split_host_name(*host_name);
    // The second character of the version decides: "0A05" makes the device a VS3102, which then
    // passes that model's minimum of "0109". Any other version makes it a VS3101, which never gets
    // search support.
    if (parts.model == QLatin1StringView("IP2001"))
        parts.model = parts.version.size() >= 2 && parts.version[1] == QLatin1Char('A')
                          ? QStringLiteral("VS3102")
                          : QStringLiteral("VS3101");
    const auto minimum = minimum_version(parts.model);
    // A model without a table entry counts as supported whatever its version.
    traits.drm_support = !parts.model.isEmpty() && parts.model != QLatin1StringView("VS3101")
                         && !(minimum && version_below(parts.version, *minimum));
    // Compares characters, so letters pass as well as digits from 3 up: IP3133 is wireless, IP3132
    // is not.
    traits.wireless = parts.model.size() >= 6 && parts.model[5] > QLatin1Char('2');
    traits.brand = parts.brand;
    return traits;
}

QString model_of_server_name(const QString &name)
{
    return name.section(QLatin1Char('-'), 0, 0);
}

bool search_model_wireless(const QString &model)
{
    return model.size() >= 6 && (model[5] == QLatin1Char('3') || model[5] == QLatin1Char('4'));
}

} // namespace vestra
