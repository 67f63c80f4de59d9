#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QMessageBox;
class QWidget;

namespace vestra {

// Notices in boxes that hold nothing up: each box is non-modal, so no event
// loop runs inside whatever raised the notice, and it stays until the user
// presses OK. One box per cause: a notice whose box is still open renews the
// box's text instead of opening another.
class NoticeBoxes : public QObject
{
    Q_OBJECT

public:
    explicit NoticeBoxes(QWidget *parent);

    void show(int cause, const QString &title, const QString &text);
    // The open box of a cause, or null.
    QMessageBox *box(int cause) const;
    int open_count() const;

private:
    QWidget *parent_;
    QHash<int, QPointer<QMessageBox>> boxes_;
};

} // namespace vestra
