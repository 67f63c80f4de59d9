#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;
class QProgressBar;

namespace vestra {

// "status": a text and a progress bar. Timed mode fills the bar in 25 steps
// of 200 ms and closes itself; worker mode is driven by the set-up.
class CStatusDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kTimedSteps = 25;
    static constexpr int kTimedStepMs = 200;

    explicit CStatusDlg(QWidget *parent = nullptr);

    void set_text(const QString &text);
    void set_progress(int percent);
    int progress() const;
    QString text() const;

    // Timed mode: starts the steps; timed_step is the timer's handler.
    void start_timed(const QString &text);
    void timed_step();

private:
    QLabel *text_;
    QProgressBar *bar_;
    QTimer timer_;
    int steps_ = 0;
};

} // namespace vestra
