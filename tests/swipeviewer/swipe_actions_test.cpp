/*
 * Selects swipes in the viewer and checks what its buttons and menu start, say or export.
 * Recording callbacks take the place of the program runner and the folder chooser, so no player is
 * launched and no dialog waits. open_day() loads the evidence door and queries the day, a row is
 * then selected, and the outcome is read from the recorded launches, folder titles and prompts.
 */
#include "common/clock.h"
#include "swipeviewer/card_image.h"
#include "tests/evidence/evidence_door.h"
#include "tests/support/scripted_prompts.h"

#include <QAction>
#include <QDir>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// The viewer's buttons and menu for a selected swipe, on the door whose
// log, clips and full-time database the evidence tests use.
class SwipeActions : public testing::EvidenceDoor
{
protected:
    struct Started
    {
        QString program;
        QStringList arguments;
    };

    std::unique_ptr<Card_Image> open_day()
    {
        auto form = std::make_unique<Card_Image>(
            [this](ChooserRequest &request, QWidget *) {
                request.mode = chooser_mode::existing_file_chosen;
                request.path = door_file();
            },
            [](QDate &, const QString &, QWidget *) {});
        // Answers true, as for a successful start, without running anything; the tests read the
        // recorded launch instead.
        form->set_program_runner(
            [this](const QString &program, const QStringList &arguments, QString *) {
                started.push_back({program, arguments});
                return true;
            });
        // out is read when the folder is asked for, not when the form is opened, so a test sets it
        // before clicking the export button.
        form->set_folder_runner([this](QWidget *, const QString &title) {
            folder_titles.append(title);
            return out;
        });
        form->show();
        form->start();
        // The query fills the rows; the empty calendar callback leaves the day at the fake clock's
        // 1 May 2008.
        form->findChild<QPushButton *>(u"Command2"_s)->click();
        return form;
    }
    static void select_row(Card_Image &form, int row)
    {
        auto *list = form.findChild<QListView *>(u"List1_0"_s);
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    static void click(Card_Image &form, const char *name)
    {
        form.findChild<QPushButton *>(QString::fromLatin1(name))->click();
    }

    FakeClock clock{QDateTime(QDate(2008, 5, 1), QTime(18, 0))};
    ScopedClock installed{clock};
    testing::ScriptedPrompts prompts;
    std::vector<Started> started;
    QStringList folder_titles;
    QString out;
};

// Rows of the day: 09:00:45, 09:00:46, 09:00:56, 9:00:57, 09:01:00, 09:01:03,
// 09:01:06, 09:01:07, 09:30:00.
constexpr int kRow_090056 = 2;
constexpr int kRow_093000 = 8;

TEST_F(SwipeActions, ButtonsAndMenuStartThePlayerAndTheReplayerAtTheSwipe)
{
    auto form = open_day();
    // The row constants hold only for this list of nine, so the test stops here if the door's log
    // differs.
    ASSERT_EQ(form->swipes().rowCount(), 9);
    // Nothing selected: nothing starts and nothing is said.
    click(*form, "cmdFullTime");
    EXPECT_TRUE(started.empty());

    select_row(*form, kRow_090056);
    click(*form, "cmdFullTime");
    click(*form, "cmdEventClip");
    const QList<QAction *> menu = form->swipe_menu()->actions();
    ASSERT_EQ(menu.size(), 3);
    EXPECT_EQ(menu[0]->text(), u"全時錄影"_s);
    EXPECT_EQ(menu[1]->text(), u"事件錄影"_s);
    EXPECT_EQ(menu[2]->text(), u"證據匯出"_s);
    menu[0]->trigger();
    menu[1]->trigger();

    const Started player{u"zeleventplayer"_s, {door_file(), u"--at"_s, u"2008-05-01 09:00:56"_s}};
    // The type-C clip two seconds after the swipe.
    const Started replay{u"vestra-replay"_s,
                         {u"--clip"_s, QDir::toNativeSeparators(at(u"clips"_s)) + QDir::separator()
                                           + u"080501-090058-C.hgd"_s}};
    // Launches are in click order: 0 and 1 from the buttons, 2 and 3 from the menu, so the even
    // ones are the player and the odd ones the replayer. The count is asserted first because the
    // loops index the list.
    ASSERT_EQ(started.size(), 4u);
    for (std::size_t n : {0u, 2u}) {
        EXPECT_EQ(started[n].program, player.program);
        EXPECT_EQ(started[n].arguments, player.arguments);
    }
    for (std::size_t n : {1u, 3u}) {
        EXPECT_EQ(started[n].program, replay.program);
        EXPECT_EQ(started[n].arguments, replay.arguments);
    }
    EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.shown.join(u'\n').toStdString();
}

TEST_F(SwipeActions, NothingAtTheTimeIsSaidAndNothingStarts)
{
    auto form = open_day();
    // 09:30:00 has neither a full-time recording nor an event clip, so each button gives its own
    // message.
    select_row(*form, kRow_093000);
    click(*form, "cmdFullTime");
    click(*form, "cmdEventClip");
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(prompts.shown, (QStringList{u"此時間沒有全時錄影"_s, u"此時間沒有事件錄影"_s}));

    // A parameter file gone since it was opened is said too.
    QFile::remove(door_file());
    prompts.shown.clear();
    // The message shows that the click looks at the parameter file again and does not rely on what
    // was loaded at the start.
    click(*form, "cmdFullTime");
    EXPECT_EQ(prompts.shown, QStringList{u"參數檔案內容不正確"_s});
    EXPECT_TRUE(started.empty());
}

TEST_F(SwipeActions, EvidenceExportRunsOnTheEventLoopAndEndsWithAPackage)
{
    auto form = open_day();
    select_row(*form, kRow_090056);
    out = at(u"package"_s);
    auto *button = form->findChild<QPushButton *>(u"cmdEvidence"_s);
    button->click();
    EXPECT_EQ(folder_titles, QStringList{u"選擇證據匯出資料夾（新的或空的）"_s});
    // The click only starts the job: the package is made piece by piece in tick(), and the button
    // stays disabled until the job ends.
    ASSERT_TRUE(form->evidence_job().running());
    EXPECT_FALSE(button->isEnabled());
    // The window's timer does this; a click meanwhile starts no second export.
    button->click();
    EXPECT_EQ(folder_titles.size(), 1);
    int ticks = 0;
    // A job that never ends leaves the loop at 1000 ticks, and the missing completion message then
    // fails the test.
    while (form->evidence_job().running() && ++ticks < 1000)
        form->evidence_job().tick();
    // More than one tick shows that the work is split up, which lets the window handle events
    // between pieces.
    EXPECT_GT(ticks, 1);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), u"證據匯出"_s);
    EXPECT_EQ(prompts.shown, QStringList{u"證據匯出完成："_s + out});
    for (const QString &name : {u"log.txt"_s, u"recording.avi"_s, u"README.txt"_s, u"SHA256SUMS"_s})
        EXPECT_TRUE(QFileInfo::exists(out + u'/' + name)) << name.toStdString();

    // The same folder again is no longer empty: refused at once.
    prompts.shown.clear();
    button->click();
    EXPECT_FALSE(form->evidence_job().running());
    EXPECT_EQ(prompts.shown, QStringList{u"證據匯出失敗："_s + out + u" 不是新的或空的資料夾"_s});
}

} // namespace
} // namespace vestra
