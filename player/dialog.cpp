/*
 * Shows the begin and end pickers in a fixed modal window and holds the accepted period. The
 * pickers start from the limited period, while the full one sets the date limits and is what OK
 * checks against. Until OK succeeds, chosen() returns the limited period, also after Cancel.
 */
#include "player/dialog.h"

#include "common/twips.h"
#include "common/ui/controls.h"
#include "common/ui/user_prompts.h"
#include "player/period_checks.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTimeEdit>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// The fixed format shows seconds, which a locale's short time format may leave out.
QTimeEdit *time_picker(QWidget *parent, QAnyStringView name, const QRect &geometry)
{
    auto *picker = place(new QTimeEdit(parent), name, geometry);
    picker->setDisplayFormat(u"HH:mm:ss"_s);
    return picker;
}

} // namespace

Dialog::Dialog(const PeriodParts &limited, const PeriodParts &full, QWidget *parent)
    : QDialog(parent)
    , full_(full)
    , chosen_(limited)
{
    setObjectName(u"Dialog"_s);
    setWindowTitle(u"Time Picker"_s);
    setModal(true);
    make_label(this, u"Begin:"_s, "Label1", twips_rect(120, 180, 600, 255));
    begin_date_ = place(new QDateEdit(this), "DTPicker1", twips_rect(780, 120, 1560, 315));
    begin_time_ = time_picker(this, "DTPicker2", twips_rect(2460, 120, 1200, 315));
    make_label(this, u"End:"_s, "Label2", twips_rect(120, 600, 600, 255));
    end_date_ = place(new QDateEdit(this), "DTPicker3", twips_rect(780, 540, 1560, 315));
    end_time_ = time_picker(this, "DTPicker4", twips_rect(2460, 540, 1200, 315));
    begin_date_->setCalendarPopup(true);
    end_date_->setCalendarPopup(true);
    auto *ok = make_button(this, u"OK"_s, "OKButton", twips_rect(1020, 1080, 1215, 375));
    auto *cancel =
        make_button(this, u"Cancel"_s, "CancelButton", twips_rect(2445, 1080, 1215, 375));
    setFixedSize(twips_to_pixels(3780), twips_to_pixels(1620));

    // The begin date cannot go before the segment, the end date not after it.
    if (const QDate first = date_of(full.start); first.isValid())
        begin_date_->setMinimumDate(first);
    // An invalid date sets no limit. The dates have just one limit each, so an end before the
    // begin can still be picked and is left to the check on OK.
    if (const QDate last = date_of(full.end); last.isValid())
        end_date_->setMaximumDate(last);
    // A date outside the limit above is moved to it, so the picker can differ from chosen_ until
    // OK is pressed.
    begin_date_->setDate(date_of(limited.start));
    begin_time_->setTime(time_of(limited.start));
    end_date_->setDate(date_of(limited.end));
    end_time_->setTime(time_of(limited.end));

    connect(ok, &QPushButton::clicked, this, &Dialog::ok_clicked);
    connect(cancel, &QPushButton::clicked, this, &Dialog::reject);
}

PeriodParts Dialog::picked() const
{
    return {time_parts_of(begin_date_->date(), begin_time_->time()),
            time_parts_of(end_date_->date(), end_time_->time())};
}

void Dialog::ok_clicked()
{
    const PeriodParts period = picked();
    // Returning without accept keeps the window open and the pickers as they are, so the user can
    // correct them.
    if (const auto message = period_check_message(period, full_, PeriodCheckBy::dialog)) {
        prompts().inform(this, QString(), *message);
        return;
    }
    // Stored before accept, because accept ends the dialog and its callers may read chosen() right
    // then.
    chosen_ = period;
    accept();
}

} // namespace vestra
