/*
 * Shows a text above a progress bar that is moved either by an internal timer or by calls from
 * outside. start_timed resets the step count and starts the timer, whose timeouts run timed_step
 * until the dialog accepts itself.
 */
#include "ipsetter/ui/status_dlg.h"

#include "common/ui/controls.h"

#include <QLabel>
#include <QProgressBar>

namespace vestra {

CStatusDlg::CStatusDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CStatusDlg"));
    setWindowTitle(QStringLiteral("status"));
    setFixedSize(330, 110);
    text_ = make_label(this, {}, "status_text", QRect(15, 10, 300, 44));
    text_->setWordWrap(true);
    bar_ = place(new QProgressBar(this), "status_progress", QRect(15, 62, 300, 22));
    bar_->setRange(0, 100);
    bar_->setValue(0);
    connect(&timer_, &QTimer::timeout, this, &CStatusDlg::timed_step);
}

void CStatusDlg::set_text(const QString &text)
{
    text_->setText(text);
}

void CStatusDlg::set_progress(int percent)
{
    // QProgressBar ignores a value outside its range, so without the clamp 120 would leave the bar
    // where it was instead of full.
    bar_->setValue(std::clamp(percent, 0, 100));
}

int CStatusDlg::progress() const
{
    return bar_->value();
}

QString CStatusDlg::text() const
{
    return text_->text();
}

void CStatusDlg::start_timed(const QString &text)
{
    set_text(text);
    steps_ = 0;
    set_progress(0);
    timer_.start(kTimedStepMs);
}

void CStatusDlg::timed_step()
{
    ++steps_;
    // Multiplying before dividing keeps the integer result exact: step 1 gives 4, step 25 gives
    // 100.
    set_progress(steps_ * 100 / kTimedSteps);
    if (steps_ >= kTimedSteps) {
        timer_.stop();
        accept();
    }
}

} // namespace vestra
