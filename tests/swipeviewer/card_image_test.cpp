/*
 * Drives the swipe viewer's form as a user would, with its file chooser and calendar replaced by
 * callbacks. The fixture lays out a temporary folder with logs, photos and a door parameter file
 * that points at both, and fixes the clock so that the form's day is known. A test writes a day
 * log and photos, starts the form, then works controls found by object name and compares label
 * texts, list rows and the picture size.
 */
#include "common/clock.h"
#include "eventlog/event_log.h"
#include "swipeviewer/card_image.h"
#include "tests/support/files.h"
#include "tests/support/scripted_prompts.h"
#include "tests/swipeviewer/viewer_files.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// python3 cp950: 王小明 \xa4\xfd\xa4p\xa9\xfa, 陳美玲 \xb3\xaf\xac\xfc\xac\xc2,
// 進 \xb6i, 出 \xa5X.
const QByteArray kLog = "\"08:01:02\",\"0004212345\",\"\xa4\xfd\xa4p\xa9\xfa\",\"\xb6i\"\r\n"
                        "\"08:15:00\",\"0000100000\",\"\xb3\xaf\xac\xfc\xac\xc2\",\"\xa5X\"\r\n"
                        "\"17:30:00\",\"0004212345\",\"\xa4\xfd\xa4p\xa9\xfa\",\"\xa5X\"\r\n";

// The form's callbacks capture this fixture, so a form must not outlive it; each test keeps its
// form in a local variable, which is gone before the fixture is destroyed.
class CardImageForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkdir(u"logs"_s);
        QDir(dir.path()).mkdir(u"photos"_s);
        door = testing::write_viewer_door(dir.filePath(u"door.zel"_s), logs(), photos());
    }

    QString logs() const { return dir.filePath(u"logs"_s); }
    QString photos() const { return dir.filePath(u"photos"_s); }

    // The form, started with the chooser answering mode and path.
    std::unique_ptr<Card_Image> start(const QString &mode, const QString &path)
    {
        // Queued before the form exists, because starting it asks the chooser, and the callback
        // then takes this pair off the front.
        answers.push_back({mode, path});
        auto form = std::make_unique<Card_Image>(
            [this](ChooserRequest &request, QWidget *) {
                // Noted before the queue is looked at, so a chooser closed without an answer is
                // counted too. The mode noted is the one the form passed in, before the answer
                // replaces it.
                asked.append(request.title + u' ' + request.mode);
                if (answers.empty())
                    return; // closed by its close box: nothing changes
                request.mode = answers.front().first;
                request.path = answers.front().second;
                answers.pop_front();
            },
            [this](QDate &sel_date, const QString &folder, QWidget *) {
                calendar_folder = folder;
                // A default QDate is invalid, so until a test sets pick the calendar leaves the
                // form's day as it was.
                if (pick.isValid())
                    sel_date = pick;
            });
        form->show();
        form->start();
        return form;
    }
    // A wrong name throws with that name in the message, where using a null pointer would crash
    // the test program.
    template <typename T> static T *find(Card_Image &form, const QString &name)
    {
        T *child = form.findChild<T *>(name);
        if (!child)
            throw std::runtime_error("no control " + name.toStdString());
        return child;
    }
    static QString label(Card_Image &form, const QString &name)
    {
        return find<QLabel>(form, name)->text();
    }
    static void click(Card_Image &form, const QString &name)
    {
        find<QPushButton>(form, name)->click();
    }
    // The rows of the four lists, each row's texts joined by '|'.
    static QStringList rows(Card_Image &form)
    {
        QStringList result;
        const QListView *first = find<QListView>(form, u"List1_0"_s);
        // The first list's row count stands for all four, and each list is read through its own
        // model column, so the joined text also shows whether the columns sit in the right lists.
        for (int row = 0; row < first->model()->rowCount(); ++row) {
            QStringList texts;
            for (int n = 0; n < 4; ++n) {
                const QListView *list = find<QListView>(form, QStringLiteral("List1_%1").arg(n));
                texts.append(list->model()->index(row, list->modelColumn()).data().toString());
            }
            result.append(texts.join(u'|'));
        }
        return result;
    }
    static void press_row(Card_Image &form, int list_number, int row)
    {
        auto *list = find<QListView>(form, QStringLiteral("List1_%1").arg(list_number));
        // visualRect answers in viewport coordinates, so the click goes to the viewport and not to
        // the list itself.
        const QRect rect = list->visualRect(list->model()->index(row, list->modelColumn()));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    static std::array<QString, 4> details(Card_Image &form)
    {
        return {label(form, u"Label9_0"_s), label(form, u"Label9_1"_s), label(form, u"Label9_2"_s),
                label(form, u"Label9_3"_s)};
    }
    static QSize picture_size(Card_Image &form)
    {
        // Photos from write_photo are 32 by 24, so the size alone tells a test photo from the
        // placeholder.
        return find<QLabel>(form, u"Image1"_s)->pixmap().size();
    }

    QTemporaryDir dir;
    QString door;
    // Members are destroyed in reverse order, so installed goes before the clock it was given;
    // keep the two in this order.
    FakeClock clock{QDateTime(QDate(2008, 5, 1), QTime(18, 0))};
    ScopedClock installed{clock};
    testing::ScriptedPrompts prompts;
    std::deque<std::pair<QString, QString>> answers;
    QStringList asked;
    QDate pick;
    QString calendar_folder;
};

TEST_F(CardImageForm, StartsOnTodayWithAllDirectionsAndAsksForAParameterFile)
{
    auto form = start(u"1"_s, door);
    EXPECT_EQ(asked, QStringList{u"伺服器參數檔載入 5"_s});
    EXPECT_EQ(form->windowTitle(), u"刷卡影像資料查詢：" + door);
    EXPECT_EQ(form->parameters().reader_data_folder(), QDir::toNativeSeparators(logs()));
    EXPECT_EQ(label(*form, u"Label11"_s), u"2008/5/1");
    EXPECT_TRUE(find<QRadioButton>(*form, u"Option1_2"_s)->isChecked());
    EXPECT_EQ(find<QRadioButton>(*form, u"Option1_0"_s)->text(), u"進");
    EXPECT_EQ(form->size(), QSize(538, 265));
    EXPECT_EQ(find<QPushButton>(*form, u"Command2"_s)->text(), u"查詢");
    EXPECT_EQ(find<QListView>(*form, u"List1_2"_s)->geometry(), QRect(174, 126, 72, 92));
    EXPECT_EQ(find<QLabel>(*form, u"Image1"_s)->geometry(), QRect(305, 109, 210, 109));
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(CardImageForm, ShortOrCancelledParameterFiles)
{
    // 25 values still reach slots 17 and 19, so both folders are named and only the missing last
    // value makes the file incorrect.
    const QString short_door =
        testing::write_viewer_door(dir.filePath(u"short.zel"_s), logs(), photos(), 25);
    auto form = start(u"1"_s, short_door);
    EXPECT_EQ(prompts.shown, QStringList{u"不正確參數檔"_s});
    EXPECT_EQ(form->windowTitle(), u"刷卡影像資料查詢：" + short_door + u" 不正確參數檔");

    answers.push_back({u"3"_s, QString()});
    click(*form, u"Command3"_s);
    EXPECT_EQ(form->windowTitle(), u"刷卡影像資料查詢：" + short_door + u" 不正確參數檔");

    // Closed by its close box, the chooser answers nothing: the mode stays "5".
    click(*form, u"Command3"_s);
    EXPECT_EQ(form->windowTitle(), u"刷卡影像資料查詢：" + short_door + u" 不正確參數檔");
    EXPECT_EQ(asked.size(), 3);

    answers.push_back({u"1"_s, door});
    click(*form, u"Command3"_s);
    EXPECT_EQ(form->windowTitle(), u"刷卡影像資料查詢：" + door);
    // Still the one message from the short file: neither the two cancelled choosers nor the good
    // file added another.
    EXPECT_EQ(prompts.shown.size(), 1);
}

TEST_F(CardImageForm, QueryListsTheDayThroughTheFiltersAndClearEmptiesIt)
{
    testing::write_bytes(logs() + u"/2008-5-1.txt"_s, kLog);
    auto form = start(u"1"_s, door);
    click(*form, u"Command2"_s);
    EXPECT_EQ(rows(*form),
              (QStringList{u"08:01:02|0004212345|王小明|進"_s, u"08:15:00|0000100000|陳美玲|出"_s,
                           u"17:30:00|0004212345|王小明|出"_s}));
    EXPECT_EQ(label(*form, u"Label6"_s), QString());

    // The card alone would keep 08:01:02 and 17:30:00; Option1_1 then drops the first, whose
    // direction is 進.
    find<QRadioButton>(*form, u"Option1_1"_s)->click();
    find<QCheckBox>(*form, u"Check1"_s)->setChecked(true);
    find<QLineEdit>(*form, u"Text2"_s)->setText(u"0004212345"_s);
    click(*form, u"Command2"_s);
    EXPECT_EQ(rows(*form), QStringList{u"17:30:00|0004212345|王小明|出"_s});

    click(*form, u"Command1"_s);
    EXPECT_TRUE(rows(*form).isEmpty());

    // No file 2008-5-2.txt was written, so the query for the picked day has no log to read.
    pick = QDate(2008, 5, 2);
    QTest::mouseClick(find<QLabel>(*form, u"Label11"_s), Qt::LeftButton);
    EXPECT_EQ(calendar_folder, QDir::toNativeSeparators(logs()));
    EXPECT_EQ(label(*form, u"Label11"_s), u"2008/5/2");
    click(*form, u"Command2"_s);
    EXPECT_EQ(label(*form, u"Label6"_s), u"紀錄不存在");
    EXPECT_TRUE(rows(*form).isEmpty());
}

TEST_F(CardImageForm, SelectingARowShowsItsPhotoAcrossAllFourLists)
{
    testing::write_bytes(logs() + u"/2008-5-1.txt"_s, kLog);
    // Names are card, yymmdd, hhmmss and a suffix: C for a single photo, a digit for a frame of a
    // sequence. Frame 4 is left out to make a gap.
    testing::write_photo(photos() + u"/0004212345-080501-080102-C.jpg"_s);
    testing::write_photo(photos() + u"/0000100000-080501-081500-5.jpg"_s);
    testing::write_photo(photos() + u"/0000100000-080501-081500-3.jpg"_s);
    auto form = start(u"1"_s, door);
    click(*form, u"Command2"_s);
    // Photos belong to the queried day even after another day is picked.
    pick = QDate(2008, 6, 9);
    QTest::mouseClick(find<QLabel>(*form, u"Label11"_s), Qt::LeftButton);

    press_row(*form, 2, 0);
    EXPECT_EQ(details(*form), (std::array<QString, 4>{u"080501 08:01:02"_s, u"0004212345"_s,
                                                      u"王小明--進"_s, u"刷卡照相"_s}));
    EXPECT_EQ(picture_size(*form), QSize(32, 24));

    press_row(*form, 0, 1);
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(find<QListView>(*form, QStringLiteral("List1_%1").arg(n))->currentIndex().row(),
                  1)
            << n;
    EXPECT_EQ(details(*form)[3], u"動態播放");
    EXPECT_TRUE(form->photo_show().playing());
    EXPECT_TRUE(form->photo_show().picture().endsWith(u"-5.jpg"));
    // Called directly, so the test need not wait for the timer. The first tick passes over the
    // absent 4 to 3; the second finds nothing lower and ends the sequence.
    form->photo_show().on_timer();
    EXPECT_TRUE(form->photo_show().picture().endsWith(u"-3.jpg"));
    form->photo_show().on_timer();
    EXPECT_EQ(details(*form)[3], u"播放結束");
    EXPECT_FALSE(form->photo_show().playing());

    // Moving down with the keyboard shows the next swipe, which has no photo.
    auto *list = find<QListView>(*form, u"List1_3"_s);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().row(), 2);
    EXPECT_EQ(label(*form, u"Label6"_s), u"影像不存在");
    EXPECT_EQ(details(*form), (std::array<QString, 4>{}));
    EXPECT_EQ(picture_size(*form), find<QLabel>(*form, u"Image2"_s)->pixmap().size());
    // Keeps the line above meaningful: a placeholder of 32 by 24 could not be told from a photo.
    EXPECT_NE(picture_size(*form), QSize(32, 24));
}

TEST_F(CardImageForm, ListsAndShowsWhatTheStationLogged)
{
    const QDateTime swipe(QDate(2024, 3, 7), QTime(14, 5, 9));
    // Set before log_event, which stamps the swipe with the clock's time, and before start(), so
    // the form opens on 7 March 2024 without the calendar.
    clock.set(swipe);
    ASSERT_EQ(log_event(u"0004212345"_s, u"陳大文"_s, u"進"_s, logs()), LogResult::written);
    testing::write_photo(photos() + u"/0004212345-240307-140509-C.jpg"_s);
    clock.set(swipe.addSecs(60));
    // The blank direction must come back as the same two spaces, neither trimmed nor replaced.
    ASSERT_EQ(log_event(u"0000000000"_s, u"密碼開門"_s, u"  "_s, logs()), LogResult::written);

    auto form = start(u"1"_s, door);
    click(*form, u"Command2"_s);
    EXPECT_EQ(rows(*form), (QStringList{u"14:05:09|0004212345|陳大文|進"_s,
                                        u"14:06:09|0000000000|密碼開門|  "_s}));
    press_row(*form, 1, 0);
    EXPECT_EQ(details(*form)[3], u"刷卡照相");
    EXPECT_EQ(picture_size(*form), QSize(32, 24));
}

} // namespace
} // namespace vestra
