#pragma once

#include "doorparams/chooser_request.h"
#include "doorparams/door_parameters.h"
#include "swipeviewer/photo_show.h"
#include "swipeviewer/swipe_list_model.h"
#include "swipeviewer/swipe_query.h"

#include <QDate>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QRadioButton;

namespace vestra {

// The swipe image viewer's main window: the swipes of the chosen day from
// the door's daily log, filtered by card and direction, and the photo of the
// selected swipe.
class Card_Image : public QWidget
{
    Q_OBJECT

public:
    static const QString kCaption;      // "刷卡影像資料查詢"
    static const QString kChooserTitle; // "伺服器參數檔載入"
    static const QString kBadFile;      // "不正確參數檔"
    static const QString kNoLog;        // "紀錄不存在"

    // The modal windows the form opens; tests stand in for them.
    using ChooserRunner = std::function<void(ChooserRequest &request, QWidget *parent)>;
    using CalendarRunner =
        std::function<void(QDate &sel_date, const QString &log_folder, QWidget *parent)>;
    static void show_chooser(ChooserRequest &request, QWidget *parent);
    static void show_calendar(QDate &sel_date, const QString &log_folder, QWidget *parent);

    explicit Card_Image(ChooserRunner chooser = show_chooser,
                        CalendarRunner calendar = show_calendar, QWidget *parent = nullptr);

    // Asks for a parameter file at once, as the program starts.
    void start();

    const DoorParameters &parameters() const { return params_; }
    PhotoShow &photo_show() { return photo_; }
    const SwipeListModel &swipes() const { return model_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build_widgets();
    void apply_load_sizes();
    void load_parameter_file();
    void clear_lists();
    void query();
    void show_photo(int row);
    void pick_date();
    void set_date(const QDate &day);
    void show_photo_state();
    SwipeFilter filter() const;

    DoorParameters params_;
    ChooserRequest chooser_request_;
    ChooserRunner run_chooser_;
    CalendarRunner run_calendar_;
    QDate sel_date_;   // the day last picked in the calendar
    QDate shown_date_; // the day in the date box
    QString photo_date_;
    SwipeListModel model_;
    PhotoShow photo_;

    QLabel *date_box_ = nullptr;
    QCheckBox *card_check_ = nullptr;
    QLineEdit *card_box_ = nullptr;
    std::array<QRadioButton *, 3> directions_{};
    std::array<QListView *, SwipeListModel::column_count> lists_{};
    QLabel *status_ = nullptr;
    std::array<QLabel *, 4> details_{};
    QLabel *image_ = nullptr;
    QLabel *placeholder_ = nullptr;
};

} // namespace vestra
