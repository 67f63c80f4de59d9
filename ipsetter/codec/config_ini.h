#pragma once

#include "ipsetter/codec/wlan_settings.h"

#include <QByteArray>

namespace vestra {

// A device's config.ini: each setting is a tag line such as "<SSID>"
// followed by its value line.

// The wireless set-up: every line is written with CR LF (carriage returns
// inside lines dropped), the value after each wireless tag replaced. With
// encryption off the authentication and key lines keep their old values.
// A tag on the last line gets its value after it.
QByteArray rewrite_config_wireless(QByteArrayView file, const WlanSettings &settings,
                                   bool keep_address_at_boot);

// The boot option alone: the values of "<reset system>" and
// "<install enabled>" become "NO", every other byte stays as it was.
QByteArray rewrite_config_boot(QByteArrayView file);

} // namespace vestra
