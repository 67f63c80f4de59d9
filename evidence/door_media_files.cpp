/*
 * Finds swipe photos and event clips by the moment written in their names; the files themselves
 * are not opened. Each kind has its own name parser, and names_in_window lists a folder and keeps
 * what the given parser can read and the window contains. event_clip_for_swipe builds on this with
 * a small window around the swipe and ranks the clips found there.
 */
#include "evidence/door_media_files.h"

#include "common/paths.h"

#include <QDir>

#include <tuple>

namespace vestra {
namespace {

// YYMMDD and HHMMSS as a wall-clock moment of this century.
std::optional<QDateTime> name_moment(const QString &date, const QString &time)
{
    // The digits are checked first because toInt would also take a sign, letting a text such as
    // "+10102" through.
    const auto all_digits = [](const QString &text) {
        return text.size() == 6
               && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    };
    if (!all_digits(date) || !all_digits(time))
        return std::nullopt;
    const QDate day(2000 + date.left(2).toInt(), date.mid(2, 2).toInt(), date.right(2).toInt());
    const QTime clock(time.left(2).toInt(), time.mid(2, 2).toInt(), time.right(2).toInt());
    // Six digits may still be no date or time: "241301" has month 13 and is turned away here.
    if (!day.isValid() || !clock.isValid())
        return std::nullopt;
    return wall_time(day, clock);
}

QStringList names_in_window(const QString &folder, const QString &pattern,
                            const EvidenceWindow &window,
                            std::optional<QDateTime> (*moment_of)(const QString &))
{
    QStringList kept;
    const QStringList names =
        QDir(from_native(folder)).entryList({pattern}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        // The pattern only narrows the listing, and QDir matches it without regard to case; the
        // parser has the last word on a name.
        const std::optional<QDateTime> moment = moment_of(name);
        if (moment && window.contains(*moment))
            kept.append(name);
    }
    return kept;
}

std::optional<QDateTime> clip_name_time(const QString &name)
{
    const std::optional<ClipNameFacts> facts = clip_name_facts(name);
    return facts ? std::optional<QDateTime>(facts->when) : std::nullopt;
}

} // namespace

std::optional<QDateTime> photo_name_time(const QString &name)
{
    const QString jpeg = QStringLiteral(".jpg");
    if (!name.endsWith(jpeg))
        return std::nullopt;
    // The parts are counted from the end because a card may hold hyphens itself:
    // "12-34-240307-081530-C.jpg" gives five parts, the last three being date, time and frame,
    // which leaves "12-34" as the card.
    const QStringList parts = name.chopped(jpeg.size()).split(u'-');
    if (parts.size() < 4)
        return std::nullopt;
    const QString &frame = parts.last();
    const bool frame_ok =
        frame == u"C" || (frame.size() == 1 && frame.at(0) >= u'1' && frame.at(0) <= u'5');
    // A name that starts with the hyphen has four parts too, but its card is empty.
    const bool card_ok = !parts.mid(0, parts.size() - 3).join(u'-').isEmpty();
    if (!frame_ok || !card_ok)
        return std::nullopt;
    return name_moment(parts[parts.size() - 3], parts[parts.size() - 2]);
}

std::optional<ClipNameFacts> clip_name_facts(const QString &name)
{
    // YYMMDD-HHMMSS-X.hgd, by character position.
    if (name.size() != 19 || name.at(6) != u'-' || name.at(13) != u'-'
        || !name.endsWith(QStringLiteral(".hgd")))
        return std::nullopt;
    const std::optional<QDateTime> when = name_moment(name.left(6), name.mid(7, 6));
    if (!when)
        return std::nullopt;
    return ClipNameFacts{*when, name.at(14)};
}

QStringList photos_in_window(const QString &swipe_folder, const EvidenceWindow &window)
{
    return names_in_window(swipe_folder, QStringLiteral("*.jpg"), window, photo_name_time);
}

QStringList clips_in_window(const QString &event_folder, const EvidenceWindow &window)
{
    return names_in_window(event_folder, QStringLiteral("*.hgd"), window, clip_name_time);
}

std::optional<QString> event_clip_for_swipe(const QString &event_folder, const QDateTime &swipe)
{
    const EvidenceWindow near{swipe, kClipSearchSeconds, kClipSearchSeconds};
    std::optional<std::tuple<qint64, bool, QDateTime>> best;
    QString chosen;
    for (const QString &name : clips_in_window(event_folder, near)) {
        // There is a value to take, since clips_in_window keeps only names that clip_name_facts
        // could read.
        const ClipNameFacts facts = *clip_name_facts(name);
        // Tuples compare from left to right and false sorts before true: first the distance in
        // seconds, then type C, then the earlier clip. For a swipe at 08:15:30, a type-C clip at
        // 08:15:32 beats another type at 08:15:28, as both are 2 seconds away.
        const std::tuple<qint64, bool, QDateTime> rank{std::abs(swipe.secsTo(facts.when)),
                                                       facts.type != u'C', facts.when};
        if (!best || rank < *best) {
            best = rank;
            chosen = name;
        }
    }
    if (!best)
        return std::nullopt;
    return join_path(event_folder, chosen);
}

} // namespace vestra
