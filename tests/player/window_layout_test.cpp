#include "player/window_layout.h"

#include <gtest/gtest.h>

namespace vestra {
namespace {

TEST(WindowLayout, ElementsFollowTheOuterSizeUnlessItIsBelowTheStartUpSize)
{
    const PlayerLayout design = design_layout();
    const QSize minimum(14000, 10000);

    // Both directions at least the minimum: the slider area sticks to the
    // bottom, the player and the list take the rest.
    const PlayerResize grown = resize_layout(design, QSize(20000, 12000), minimum);
    EXPECT_FALSE(grown.height);
    EXPECT_FALSE(grown.width);
    EXPECT_EQ(grown.layout.player, QRect(4920, 120, 20000 - 4920 - 250, 12000 - 120 - 3700));
    EXPECT_EQ(grown.layout.list, QRect(120, 360, 4755, 12000 - 360 - 3600));
    EXPECT_EQ(grown.layout.panel, QRect(120, 12000 - 3600, 4815, 2535));
    EXPECT_EQ(grown.layout.shape, QRect(4920, 12000 - 3500, 20000 - 4920 - 250, 2445));
    EXPECT_EQ(grown.layout.slider, QRect(4950, 12000 - 3300, 20000 - 4950 - 300, 15));
    EXPECT_EQ(grown.layout.map, QRect(4950, 12000 - 2500, 20000 - 4950 - 300, 15));

    // Each direction on its own: a height below the minimum is set back and
    // leaves the heights alone, while the width still lays out.
    const struct
    {
        QSize outer;
        std::optional<int> height, width;
    } cases[] = {
        {QSize(20000, 9999), 10000, std::nullopt},
        {QSize(13999, 12000), std::nullopt, 14000},
        {QSize(100, 100), 10000, 14000},
        {minimum, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.outer.width());
        const PlayerResize step = resize_layout(design, c.outer, minimum);
        EXPECT_EQ(step.height, c.height);
        EXPECT_EQ(step.width, c.width);
        if (c.height)
            EXPECT_EQ(step.layout.player.height(), design.player.height());
        else
            EXPECT_EQ(step.layout.player.height(), c.outer.height() - 120 - 3700);
        if (c.width)
            EXPECT_EQ(step.layout.map.width(), design.map.width());
        else
            EXPECT_EQ(step.layout.map.width(), c.outer.width() - 4950 - 300);
    }
}

} // namespace
} // namespace vestra
