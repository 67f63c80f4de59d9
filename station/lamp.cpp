/*
 * Paints a black-edged ellipse filling the widget; set_colour stores the fill and asks for a
 * repaint.
 */
#include "station/lamp.h"

#include <QPainter>

namespace vestra {

Lamp::Lamp(QWidget *parent)
    : QWidget(parent)
{}

void Lamp::set_colour(const QColor &colour)
{
    colour_ = colour;
    update();
}

void Lamp::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(colour_);
    // One pixel less each way keeps the outline inside the widget.
    painter.drawEllipse(rect().adjusted(0, 0, -1, -1));
}

} // namespace vestra
