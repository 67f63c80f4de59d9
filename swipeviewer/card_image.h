#pragma once

#include "doorparams/chooser_request.h"
#include "doorparams/door_parameters.h"
#include "evidence/evidence_job.h"
#include "swipeviewer/photo_show.h"
#include "swipeviewer/swipe_links.h"
#include "swipeviewer/swipe_list_model.h"
#include "swipeviewer/swipe_query.h"

#include <QDate>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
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
    // Starting a sibling program and asking for the evidence folder; tests
    // stand in for them too.
    using ProgramRunner =
        std::function<bool(const QString &program, const QStringList &arguments, QString *error)>;
    using FolderRunner = std::function<QString(QWidget *parent, const QString &title)>;
    void set_program_runner(ProgramRunner run) { run_program_ = std::move(run); }
    void set_folder_runner(FolderRunner run) { run_folder_ = std::move(run); }

    static const QString kRecording;      // "全時錄影"
    static const QString kEventClip;      // "事件錄影"
    static const QString kEvidence;       // "證據匯出"
    static const QString kEvidenceFolder; // "選擇證據匯出資料夾（新的或空的）"

    explicit Card_Image(ChooserRunner chooser = show_chooser,
                        CalendarRunner calendar = show_calendar, QWidget *parent = nullptr);

    // Asks for a parameter file at once, as the program starts.
    void start();

    const DoorParameters &parameters() const { return params_; }
    PhotoShow &photo_show() { return photo_; }
    const SwipeListModel &swipes() const { return model_; }
    EvidenceJob &evidence_job() { return evidence_; }
    QMenu *swipe_menu() const { return swipe_menu_; }

    // The selected swipe's buttons and menu entries.
    void open_recording();
    void open_event_clip();
    void export_evidence();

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
    void build_swipe_actions();
    // The moment of the selected swipe; nothing without a selection.
    std::optional<QDateTime> selected_swipe() const;
    void start_program(const std::optional<ProgramLaunch> &launch, const QString &why);
    void evidence_progress(int per_mille);
    void evidence_finished(const QString &error);

    DoorParameters params_;
    ChooserRequest chooser_request_;
    ChooserRunner run_chooser_;
    CalendarRunner run_calendar_;
    QDate sel_date_;    // the day last picked in the calendar
    QDate shown_date_;  // the day in the date box
    QDate listed_date_; // the day the lists show
    QString parameter_file_;
    ProgramRunner run_program_;
    FolderRunner run_folder_;
    EvidenceJob evidence_;
    QString evidence_folder_;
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
    QPushButton *evidence_button_ = nullptr;
    QMenu *swipe_menu_ = nullptr;
};

} // namespace vestra
