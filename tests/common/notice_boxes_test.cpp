/*
 * Sends notices for two causes to one NoticeBoxes and checks that each cause has a single box,
 * that a repeat renews its text and that no box blocks the program. It then closes one box and
 * shows that its cause can open another. The steps build on each other, as the open count carries
 * over.
 */
#include "common/ui/notice_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

TEST(NoticeBoxes, OneNonModalBoxPerCauseThatARepeatRenews)
{
    QWidget window;
    window.show();
    NoticeBoxes notices(&window);
    enum Cause { folder, card_file };

    struct Step
    {
        Cause cause;
        const char16_t *text;
        int open;
    };
    // The count grows only when a cause first appears, giving 1, 2, 2, 2.
    for (const Step &step : {Step{folder, u"該路徑不存在，無法紀錄", 1},
                             Step{card_file, u"卡片檔存檔失敗：磁碟已滿", 2},
                             Step{card_file, u"卡片檔存檔失敗：權限不足", 2},
                             Step{folder, u"該路徑不存在，無法紀錄", 2}}) {
        const QString text = QString::fromUtf16(step.text);
        notices.show(step.cause, u"大門"_s, text);
        EXPECT_EQ(notices.open_count(), step.open) << text.toStdString();
        QMessageBox *box = notices.box(step.cause);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), text);
        EXPECT_TRUE(box->isVisible());
        EXPECT_FALSE(box->isModal());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

    // OK closes the box; the cause's next notice opens a new one.
    QMessageBox *first = notices.box(card_file);
    QTest::mouseClick(first->button(QMessageBox::Ok), Qt::LeftButton);
    // The wait runs the event loop until the closed box is gone from notices; first must not be
    // used after this.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices.box(card_file) == nullptr; }));
    EXPECT_EQ(notices.open_count(), 1);
    notices.show(card_file, u"大門"_s, u"卡片檔存檔失敗：again"_s);
    ASSERT_TRUE(notices.box(card_file));
    EXPECT_EQ(notices.box(card_file)->text(), u"卡片檔存檔失敗：again");
    EXPECT_EQ(notices.open_count(), 2);
}

} // namespace
} // namespace vestra
