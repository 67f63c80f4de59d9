#pragma once

#include <QWidget>

class QLabel;

namespace vestra {

class StationState;

// The remote message service's window. For now it shows the event list the
// door panels feed.
class Message : public QWidget
{
    Q_OBJECT

public:
    // Size in twips; its width is what the main window keeps free at its right edge.
    static constexpr int kWidth = 2946;
    static constexpr int kHeight = 7950;

    explicit Message(StationState &state, QWidget *parent = nullptr);

private:
    QLabel *event_list_ = nullptr;
};

} // namespace vestra
