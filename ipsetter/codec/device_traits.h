#pragma once

#include <QString>

#include <optional>

namespace vestra {

// A device's DHCP host name: model-brand-version.
struct HostNameParts
{
    QString model;   // before the first "-", or the whole name
    QString brand;   // between the first and the second "-"
    QString version; // after the last "-"; empty without any "-"
};
HostNameParts split_host_name(const QString &host_name);

// What the list shows of a device that announced itself by DHCP.
struct DeviceTraits
{
    bool drm_support = false; // it answers the search protocol
    bool wireless = false;
    QString brand;
};
// A message without any host name option identifies nothing: no search
// support, no wireless, no brand, so the device can still be given an address.
DeviceTraits device_traits(const std::optional<QString> &host_name);

// The model of a search reply's server name: the text before the first "-".
QString model_of_server_name(const QString &name);
// A device that answered a search is wireless when its model's sixth
// character is "3" or "4".
bool search_model_wireless(const QString &model);

} // namespace vestra
