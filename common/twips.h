#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace vestra {

// Window geometry is given in twips (1/1440 inch); 15 twips make one logical
// pixel at 96 dpi, and Qt scales logical pixels for high-DPI screens.
constexpr int kTwipsPerPixel = 15;

constexpr int twips_to_pixels(int twips)
{
    return (twips >= 0 ? twips + kTwipsPerPixel / 2 : twips - kTwipsPerPixel / 2) / kTwipsPerPixel;
}

constexpr int pixels_to_twips(int pixels)
{
    return pixels * kTwipsPerPixel;
}

constexpr QRect twips_rect(int left, int top, int width, int height)
{
    return {twips_to_pixels(left), twips_to_pixels(top), twips_to_pixels(width),
            twips_to_pixels(height)};
}

constexpr QRect twips_rect(const QRect &twips)
{
    return twips_rect(twips.x(), twips.y(), twips.width(), twips.height());
}

} // namespace vestra
