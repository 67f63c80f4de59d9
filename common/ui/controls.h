#pragma once

#include <QAnyStringView>
#include <QRect>

class QLabel;
class QPushButton;
class QString;
class QWidget;

namespace vestra {

// Forms name every control (tests and the designer's names find them by it)
// and place most of them at fixed positions converted from twips.
template <typename Control>
Control *place(Control *control, QAnyStringView name, const QRect &geometry = {})
{
    control->setObjectName(name);
    if (!geometry.isNull())
        control->setGeometry(geometry);
    return control;
}

QLabel *make_label(QWidget *parent, const QString &text, QAnyStringView name,
                   const QRect &geometry = {});
// Buttons never become the default button by focus: Enter in a text box
// must not press whatever button was last touched.
QPushButton *make_button(QWidget *parent, const QString &text, QAnyStringView name,
                         const QRect &geometry = {});

} // namespace vestra
