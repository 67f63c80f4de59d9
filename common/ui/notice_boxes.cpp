/*
 * Keeps at most one open message box per cause. The hash holds guarded pointers, which turn null
 * when a closed box is deleted, so the next notice of that cause opens a new one.
 */
#include "common/ui/notice_boxes.h"

#include <QMessageBox>

#include <algorithm>

namespace vestra {

NoticeBoxes::NoticeBoxes(QWidget *parent)
    : QObject(parent)
    , parent_(parent)
{}

void NoticeBoxes::show(int cause, const QString &title, const QString &text)
{
    if (QMessageBox *open = box(cause)) {
        open->setText(text);
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, parent_);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    boxes_[cause] = box;
    box->show();
}

QMessageBox *NoticeBoxes::box(int cause) const
{
    return boxes_.value(cause);
}

int NoticeBoxes::open_count() const
{
    // Entries of closed boxes stay in the hash, so only non-null pointers are counted.
    return static_cast<int>(std::count_if(boxes_.begin(), boxes_.end(),
                                          [](const QPointer<QMessageBox> &box) { return box; }));
}

} // namespace vestra
