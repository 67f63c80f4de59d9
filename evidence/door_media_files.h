#pragma once

#include "evidence/evidence_window.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vestra {

// The moment a swipe photo's name carries: card "-" YYMMDD "-" HHMMSS "-" n
// ".jpg" with n one of C, 1 to 5. Nothing for any other name.
std::optional<QDateTime> photo_name_time(const QString &name);

// The moment and the event letter an event clip's name carries:
// YYMMDD "-" HHMMSS "-" X ".hgd". Nothing for any other name.
struct ClipNameFacts
{
    QDateTime when;
    QChar type;
};
std::optional<ClipNameFacts> clip_name_facts(const QString &name);

// The names of the photos (or clips) in folder whose names put them in the
// window, sorted by name. A missing folder has none.
QStringList photos_in_window(const QString &swipe_folder, const EvidenceWindow &window);
QStringList clips_in_window(const QString &event_folder, const EvidenceWindow &window);

// The event clip filed for a swipe: the type-C clip of that second, or
// else the clip nearest to it within 5 seconds (the earlier on a tie, a
// type-C one first). Its full path, or nothing.
inline constexpr int kClipSearchSeconds = 5;
std::optional<QString> event_clip_for_swipe(const QString &event_folder, const QDateTime &swipe);

} // namespace vestra
