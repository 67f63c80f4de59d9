#pragma once

#include "media/playback/recording_browser.h"

#include <QDialog>

class QDateEdit;
class QTimeEdit;

namespace vestra {

// "Time Picker": the period to play, between the start and the end of the
// current segment. OK checks the four pickers and stays open with a message
// when they make no period of the segment; chosen() is the accepted period.
class Dialog : public QDialog
{
    Q_OBJECT

public:
    Dialog(const PeriodParts &limited, const PeriodParts &full, QWidget *parent = nullptr);
    const PeriodParts &chosen() const { return chosen_; }
    // The period the four pickers show.
    PeriodParts picked() const;

private:
    void ok_clicked();

    PeriodParts full_;
    PeriodParts chosen_;
    QDateEdit *begin_date_ = nullptr;
    QTimeEdit *begin_time_ = nullptr;
    QDateEdit *end_date_ = nullptr;
    QTimeEdit *end_time_ = nullptr;
};

} // namespace vestra
