#pragma once

#include <QString>

#include <optional>

namespace vestra {

// The photos the station takes at a swipe, in the door's swipe folder, all
// sharing one base name card "-" YYMMDD "-" HHMMSS: one photo base "-C.jpg",
// or a sequence of frames base "-5.jpg" down to base "-1.jpg".
constexpr int kHighestFrame = 5;

QString photo_base(const QString &swipe_folder, const QString &card, const QString &date,
                   const QString &time);
QString single_photo_path(const QString &base);
QString frame_path(const QString &base, int frame);

bool photo_exists(const QString &path);

// The frame number a frame path ends with; nothing for any other path.
std::optional<int> frame_number(const QString &path);

// The highest frame below `below` that exists, as its number.
std::optional<int> highest_frame_below(const QString &base, int below);

} // namespace vestra
