#pragma once

#include <QColor>
#include <QWidget>

namespace vestra {

// A small filled circle, the panel's status lamp.
class Lamp : public QWidget
{
    Q_OBJECT

public:
    explicit Lamp(QWidget *parent = nullptr);

    QColor colour() const { return colour_; }
    void set_colour(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor colour_;
};

} // namespace vestra
