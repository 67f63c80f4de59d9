#include "common/ui/input_filter.h"

#include <QLineEdit>

namespace vestra {

InputFilter::InputFilter(QLineEdit *box, Accepts accepts)
    : QValidator(box)
    , box_(box)
    , accepts_(std::move(accepts))
    , before_(box->text())
{
    box->setValidator(this);
    connect(box, &QLineEdit::textChanged, this, [this](const QString &text) { before_ = text; });
}

void InputFilter::show_text(const QString &text)
{
    // The box's own signals may be blocked; its text before the next edit is this one.
    before_ = text;
    showing_ = true;
    box_->setText(text);
    showing_ = false;
}

QValidator::State InputFilter::validate(QString &input, int &) const
{
    return showing_ || accepts_(before_, input) ? Acceptable : Invalid;
}

} // namespace vestra
