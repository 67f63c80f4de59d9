#pragma once

#include "doorparams/door_parameters.h"
#include "media/playback/playback_ctrl.h"
#include "player/stall_check.h"
#include "player/window_layout.h"

#include <QDate>
#include <QMainWindow>
#include <QTime>
#include <QTimer>

#include <functional>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vestra {

class PlaybackView;

// The record player's window: a door's full-time recordings, listed by
// recorded interval and played in the embedded playback control, with a
// period of the operator's own, speeds, AVI export and snapshots.
class ZelEventPlayer : public QMainWindow
{
    Q_OBJECT

public:
    // How the period dialog and the folder browser are shown; tests answer in
    // their place. The dialog gives the accepted period, nothing on Cancel;
    // the browser the chosen folder, empty on cancel.
    using ShowDialog = std::function<std::optional<PeriodParts>(const PeriodParts &limited,
                                                                const PeriodParts &full)>;
    using BrowseForFolder = std::function<QString(QWidget *owner, const QString &title)>;

    static constexpr int settle_interval_ms = 100;
    static constexpr int settle_ticks = 6;
    static constexpr int stall_interval_ms = 1500;
    static constexpr int progress_interval_ms = 500;

    explicit ZelEventPlayer(std::unique_ptr<AudioOutput> audio = nullptr,
                            QWidget *parent = nullptr);
    void set_dialog(ShowDialog show) { show_dialog_ = std::move(show); }
    void set_folder_browser(BrowseForFolder browse) { browse_for_folder_ = std::move(browse); }

    // Lays the window out at the screen's size and asks for a parameter
    // file, or opens the one given, playing from a moment when one is given
    // (local seconds, as recordings count them).
    void start_up(const QString &path = {}, std::optional<std::uint32_t> moment_s = {});
    // Opens the file and plays from kLeadInSeconds before the moment; says
    // so when nothing is recorded then.
    void open_at(const QString &path, std::uint32_t moment_s);
    // "開啟參數檔(&O)pen Config File": asks for a file and sets up its database.
    void load_parameter_file();
    // Sets up the database of that file (nothing for an empty path).
    void open_parameter_file(const QString &path);
    bool para_read(const QString &path);
    void SetMode(int id);
    void GetRangeValue(PeriodParts &period);
    void GetFullRangeValue(PeriodParts &period);
    void SetDlgOK() { period_ok_ = true; }

    // Timer handlers; tests call them in place of the timers.
    void settle_tick();
    void stall_tick();
    // Shows how far a running AVI conversion is on the export button.
    void progress_tick();
    bool settle_active() const { return settle_timer_.isActive(); }
    bool stall_active() const { return stall_timer_.isActive(); }

    PlaybackCtrl &player() { return ctrl_; }
    const DoorParameters &parameters() const { return params_; }
    const QString &para_fname() const { return para_fname_; }
    bool playing() const { return playing_; }
    bool paused() const { return paused_; }
    int play_method() const { return play_method_; }
    const QStringList &event_items() const { return event_items_; }
    QSize minimum_twips() const { return minimum_; }

    // The hidden choices: setting one runs its change handler.
    void select_location(int position);
    void select_segment(int position);
    void select_play_method(int position);
    void select_event(int position);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build_menu();
    void build_widgets();
    QWidget *build_panel(QWidget *parent);
    void connect_widgets();
    void lay_out();
    void apply_layout(const PlayerLayout &layout);
    // The control's time slider and map over frmSlider.
    void place_slider();

    void OpenDatabase();
    void OpenLocation();
    void segment_changed();
    void play_method_changed();
    void FillTimeIntervals();
    void FillMatchedEvents();
    void ShowRange();
    void ApplyIntervalPeriod();
    void EnableLocationControls(bool on);
    void EnableRangeControls(bool on);
    void EnablePlayControls(bool on);
    void SetBusyCursor(bool on);
    void restart();
    void select_interval(int row);
    void pick_interval();
    void set_period();
    void message(const QString &text);

    void play_stop();
    void pause_resume();
    void next_frame();
    void speed_changed(int position);
    void enable_stall_check(bool on);
    void choose_folder();
    void export_avi();
    void save_snapshot();

    void playback_status(int code, qint64 first, qint64 second);
    void notify_time(int code, const QList<int> &time);
    void avi_notify(int code, qint64 first, qint64 second);
    void request_avi_file_name(const QList<int> &start, const QList<int> &end);

    PlaybackCtrl ctrl_;
    DoorParameters params_;
    QString para_fname_;
    bool params_loaded_ = false;
    bool playing_ = false;
    bool paused_ = false;
    bool period_ok_ = false;
    bool range_ready_ = false;
    bool busy_ = false;
    int reset_ticks_ = 0;
    quint32 snapshot_counter_ = 0;
    QSize minimum_; // twips, the outer size at start-up
    PlayerLayout layout_ = design_layout();
    QTimer settle_timer_;
    QTimer stall_timer_;
    QTimer progress_timer_;
    StallCheck stall_;
    // Set when the control stopped at the end of what it played by itself,
    // not on a call of this window.
    bool period_ended_ = false;
    int own_calls_ = 0;
    // Marks the window's own handlers, so a stop the control reports inside
    // them is told apart from the control reaching the end of what it plays.
    class OwnCall
    {
    public:
        explicit OwnCall(ZelEventPlayer &window)
            : depth_(window.own_calls_)
        {
            ++depth_;
        }
        ~OwnCall() { --depth_; }
        OwnCall(const OwnCall &) = delete;
        OwnCall &operator=(const OwnCall &) = delete;

    private:
        int &depth_;
    };
    // The export button's caption while no conversion runs.
    static inline const QString export_caption = QStringLiteral("匯出AVI");

    // Held in hidden controls of the form: plain state here.
    QString database_path_;       // txtDatabasePath
    QStringList locations_;       // comboLoc
    int location_ = -1;           //
    QStringList segments_;        // comboSegment
    int segment_ = -1;            //
    int play_method_ = -1;        // comboPlayMethod: 0 full range, 1 period, 2 events
    QStringList event_items_;     // comboCurrentEvent
    int event_ = -1;              //
    QDate start_date_, end_date_; // DTPicker1, DTPicker3
    QTime start_time_, end_time_; // DTPicker2, DTPicker4

    ShowDialog show_dialog_;
    BrowseForFolder browse_for_folder_;

    QLabel *title_ = nullptr;
    QListWidget *intervals_ = nullptr;
    QWidget *panel_ = nullptr;
    PlaybackView *view_ = nullptr;
    QFrame *shape_ = nullptr;
    QFrame *slider_ = nullptr;
    QFrame *map_ = nullptr;
    QPushButton *play_ = nullptr;
    QPushButton *pause_ = nullptr;
    QPushButton *next_frame_ = nullptr;
    QPushButton *set_ = nullptr;
    QLabel *speed_label_ = nullptr;
    QComboBox *speed_ = nullptr;
    QLineEdit *limit_start_ = nullptr;
    QLineEdit *limit_end_ = nullptr;
    QLineEdit *folder_ = nullptr;
    QPushButton *export_ = nullptr;
    QPushButton *snapshot_ = nullptr;
};

} // namespace vestra
