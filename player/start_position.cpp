/*
 * Finds the list row and second at which playback should begin for a given moment, reading the
 * periods back from the item texts.
 */
#include "player/start_position.h"

#include "player/record_texts.h"

namespace vestra {

std::optional<StartPosition> start_position(const QStringList &interval_items,
                                            std::uint32_t moment_s)
{
    // The subtraction is unsigned, so the lead-in is capped at the moment itself and stops at 0
    // instead of wrapping.
    const std::uint32_t lead_in_s = moment_s - std::min<std::uint32_t>(moment_s, kLeadInSeconds);
    std::optional<StartPosition> later;
    for (int row = 0; row < interval_items.size(); ++row) {
        const std::optional<PeriodParts> period = interval_item_period(interval_items[row]);
        const auto start = period ? local_seconds(period->start) : std::nullopt;
        const auto end = period ? local_seconds(period->end) : std::nullopt;
        if (!start || !end)
            continue;
        if (*start <= lead_in_s && lead_in_s <= *end)
            return StartPosition{row, lead_in_s};
        // Kept as a fallback while the search goes on, because a further row may still hold the
        // lead-in time. With a lead-in at 990 and the moment at 1000, a row starting at 995 is
        // kept.
        if (!later && lead_in_s < *start && *start <= moment_s)
            later = StartPosition{row, *start};
    }
    return later;
}

} // namespace vestra
