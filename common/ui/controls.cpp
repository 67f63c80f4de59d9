/*
 * Builds labels and buttons that belong to the given parent, with name and position set by
 * place().
 */
#include "common/ui/controls.h"

#include <QLabel>
#include <QPushButton>

namespace vestra {

QLabel *make_label(QWidget *parent, const QString &text, QAnyStringView name, const QRect &geometry)
{
    return place(new QLabel(text, parent), name, geometry);
}

QPushButton *make_button(QWidget *parent, const QString &text, QAnyStringView name,
                         const QRect &geometry)
{
    auto *button = place(new QPushButton(text, parent), name, geometry);
    // In a QDialog, push buttons are auto-default unless this is cleared.
    button->setAutoDefault(false);
    return button;
}

} // namespace vestra
