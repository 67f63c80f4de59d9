#include "station/message.h"

#include "station/station_state.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vestra {

Message::Message(StationState &state, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Message"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("訊息伺服器=遠端連線控制"));

    event_list_ = new QLabel(this);
    event_list_->setObjectName(QStringLiteral("event_list"));
    event_list_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    event_list_->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("[ 事件訊息 ]"), this));
    layout->addWidget(event_list_, 1);

    event_list_->setText(state.event_list());
    connect(&state, &StationState::event_list_changed, event_list_, &QLabel::setText);
}

} // namespace vestra
