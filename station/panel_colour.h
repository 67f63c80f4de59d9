/*
 * Holds the named colours for the station's indicators, defined once here for whatever code
 * includes this header.
 */
#pragma once

#include <QColor>

namespace vestra::panel_colour {

inline const QColor idle{0x80, 0x80, 0x80};
inline const QColor armed{0xC0, 0x40, 0x00};
inline const QColor red{0xFF, 0x00, 0x00};
inline const QColor green{0x00, 0xFF, 0x00};
inline const QColor yellow{0xFF, 0xFF, 0x00};
inline const QColor orange{0xFF, 0x80, 0x00};

} // namespace vestra::panel_colour
