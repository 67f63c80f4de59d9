/*
 * Checks how the close sequencer empties the main window one child at a time, either to let the
 * window close or to show the door list editor. The request closes the first child itself, each
 * later timer tick closes one more, and the tick that finds no child left finishes the job. A fake
 * host stands in for the window and records what it was asked, and the tests call the tick by
 * hand, so no real time passes.
 */
#include "station/close_sequencer.h"
#include "station/station_state.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace vestra {
namespace {

// A main window reduced to its children's captions and what it was asked.
class FakeHost : public ChildWindowHost
{
public:
    bool has_child() const override { return !children.isEmpty(); }
    // A busy child counts for has_child() but gives no caption here; that difference tells the
    // sequencer to wait and not to finish.
    std::optional<QString> active_child_caption() const override
    {
        const qsizetype i = next();
        return i < 0 ? std::nullopt : std::optional<QString>(children[i]);
    }
    // Needs a child that is not busy, since takeAt() must not get -1; asking for the caption first
    // settles that.
    void close_active_child() override { closed.append(children.takeAt(next())); }
    // The last child that is not busy, or -1.
    qsizetype next() const
    {
        for (qsizetype i = children.size() - 1; i >= 0; --i) {
            if (!busy.contains(children[i]))
                return i;
        }
        return -1;
    }
    void set_caption(const QString &caption) override { captions.append(caption); }
    // The close asks the sequencer again, and only a true answer lets it through.
    void close_main_window() override { main_closed = sequencer->request_close(); }
    void edit_door_list() override { ++editor_shown; }

    CloseSequencer *sequencer = nullptr;
    QStringList children;
    QStringList busy;
    QStringList closed;
    QStringList captions;
    bool main_closed = false;
    int editor_shown = 0;
};

class CloseSequence : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set here because the host must exist before the sequencer that takes it.
        host.sequencer = &sequencer;
        host.children = {QStringLiteral("訊息伺服器=遠端連線控制"),
                         QStringLiteral("大門  IP:1.2.3.4"), QStringLiteral("後門  IP:1.2.3.5"),
                         QStringLiteral("倉庫  IP:1.2.3.6")};
    }

    // Fires the 800 ms timer until it stops; the number of ticks.
    int run_timer()
    {
        // The limit of 20 ends the loop if the timer never stops.
        int ticks = 0;
        while (sequencer.timer_running() && ticks < 20) {
            sequencer.on_timer();
            ++ticks;
        }
        return ticks;
    }

    StationState state;
    FakeHost host;
    CloseSequencer sequencer{host, state};
};

TEST_F(CloseSequence, ShutdownClosesOneChildPerTimerTickNamingEach)
{
    EXPECT_FALSE(sequencer.request_close());
    EXPECT_TRUE(state.closing());
    EXPECT_TRUE(sequencer.timer_running());
    EXPECT_EQ(sequencer.timer_interval_ms(), 800);
    EXPECT_EQ(host.closed, QStringList({QStringLiteral("倉庫  IP:1.2.3.6")}));

    // Three more children, then the tick that finds none lets the close through.
    EXPECT_EQ(run_timer(), 4);
    EXPECT_TRUE(host.main_closed);
    EXPECT_TRUE(host.children.isEmpty());
    EXPECT_EQ(host.captions,
              QStringList({QStringLiteral("Vestra-Server   倉庫  IP:1.2.3.6.關閉中."),
                           QStringLiteral("Vestra-Server   後門  IP:1.2.3.5.關閉中."),
                           QStringLiteral("Vestra-Server   大門  IP:1.2.3.4.關閉中."),
                           QStringLiteral("Vestra-Server   訊息伺服器=遠端連線控制.關閉中.")}));
    EXPECT_EQ(host.editor_shown, 0);
}

TEST_F(CloseSequence, ReconfigurationClosesChildrenThenShowsTheEditor)
{
    sequencer.reconfigure();
    EXPECT_EQ(host.children.size(), 3);
    EXPECT_TRUE(sequencer.timer_running());
    // Three ticks empty the list, yet the editor waits for a fourth.
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_EQ(host.editor_shown, 0);
        sequencer.on_timer();
    }
    EXPECT_TRUE(host.children.isEmpty());
    EXPECT_EQ(host.editor_shown, 0);
    sequencer.on_timer();
    EXPECT_EQ(host.editor_shown, 1);
    EXPECT_FALSE(sequencer.timer_running());
    EXPECT_FALSE(state.closing());
    EXPECT_TRUE(host.captions.isEmpty());
}

TEST_F(CloseSequence, WithoutChildrenTheEditorShowsAtOnceAndCloseGoesThrough)
{
    host.children.clear();
    sequencer.reconfigure();
    EXPECT_EQ(host.editor_shown, 1);
    EXPECT_FALSE(sequencer.timer_running());
    // With nothing to close the answer is yes at once, and the closing state is not entered.
    EXPECT_TRUE(sequencer.request_close());
    EXPECT_FALSE(state.closing());
}

TEST_F(CloseSequence, ShutdownDuringReconfigurationEndsWithoutTheEditor)
{
    sequencer.reconfigure();
    EXPECT_FALSE(sequencer.request_close());
    // Each of the two requests closed a child at once, so two of four are left: two ticks close
    // them and the third lets the window close.
    EXPECT_EQ(run_timer(), 3);
    EXPECT_TRUE(host.main_closed);
    EXPECT_EQ(host.editor_shown, 0);
}

TEST_F(CloseSequence, BusyChildIsPassedOverUntilItsDialogEnds)
{
    host.busy = {QStringLiteral("後門  IP:1.2.3.5")};
    EXPECT_FALSE(sequencer.request_close());
    EXPECT_EQ(host.closed, QStringList({QStringLiteral("倉庫  IP:1.2.3.6")}));
    // These ticks skip the busy child and take the two before it in the list.
    sequencer.on_timer();
    sequencer.on_timer();
    EXPECT_EQ(host.children, QStringList({QStringLiteral("後門  IP:1.2.3.5")}));

    // Only the busy child is left: the ticks go on and the close waits.
    sequencer.on_timer();
    sequencer.on_timer();
    EXPECT_FALSE(host.main_closed);
    EXPECT_TRUE(sequencer.timer_running());
    EXPECT_EQ(host.captions.size(), 3);

    host.busy.clear();
    EXPECT_EQ(run_timer(), 2);
    EXPECT_TRUE(host.main_closed);
    EXPECT_EQ(host.captions.last(), QStringLiteral("Vestra-Server   後門  IP:1.2.3.5.關閉中."));

    // Re-configuration waits for a busy child the same way.
    host.main_closed = false;
    host.children = {QStringLiteral("訊息伺服器=遠端連線控制")};
    host.busy = host.children;
    // A sequencer and a state of their own keep the finished shutdown out of this part. The host
    // still points to the first sequencer, which is not called, as re-configuration does not close
    // the main window.
    StationState other_state;
    CloseSequencer other{host, other_state};
    other.reconfigure();
    other.on_timer();
    EXPECT_EQ(host.editor_shown, 0);
    host.busy.clear();
    other.on_timer();
    other.on_timer();
    EXPECT_EQ(host.editor_shown, 1);
}

} // namespace
} // namespace vestra
