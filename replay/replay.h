#pragma once

#include "doorparams/chooser_request.h"
#include "doorparams/door_parameters.h"
#include "media/playback/playback_ctrl.h"

#include <QDate>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeView;

namespace vestra {

class PlaybackView;

// The event clip replayer's window: a door's clips of one day (or hour),
// played in the embedded playback control, deleted one or all at a time.
class Replay : public QWidget
{
    Q_OBJECT

public:
    // How the chooser and the calendar are shown; tests answer in their place.
    using ShowChooser = std::function<void(ChooserRequest &)>;
    using ShowCalendar = std::function<void(QDate &sel_date, const QString &event_folder)>;

    explicit Replay(std::unique_ptr<AudioOutput> audio = nullptr, QWidget *parent = nullptr);
    void set_chooser(ShowChooser show) { show_chooser_ = std::move(show); }
    void set_calendar(ShowCalendar show) { show_calendar_ = std::move(show); }

    // "開啟舊檔": asks for a parameter file and opens its event folder.
    void load_parameter_file();
    // A click on the date: the calendar, then that day's clips.
    void choose_date();
    // The folder of the file list, and the list's pattern.
    const QString &folder() const { return folder_; }
    const QString &pattern() const { return pattern_; }
    void open_folder(const QString &folder);
    // Lists every clip of the clip's folder and plays that one; false when
    // it is not a clip file there.
    bool open_clip(const QString &path);
    PlaybackCtrl &player() { return ctrl_; }
    const QDate &sel_date() const { return sel_date_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build_widgets();
    void connect_widgets();
    void fill_drives();
    void set_pattern(const QString &pattern);
    void refresh_list();
    void play_selected();
    void play_next();
    void delete_clips(int index);

    PlaybackCtrl ctrl_;
    DoorParameters params_;
    ChooserRequest request_;
    QDate sel_date_;
    QString folder_;
    QString pattern_;
    // The clip last played: its folder and name. "刪除本檔" deletes this one,
    // whatever the path box shows, and only while its folder is the listed one.
    QString played_folder_;
    QString played_name_;
    bool deleting_ = false;
    int min_height_ = 0; // twips
    int min_width_ = 0;
    ShowChooser show_chooser_;
    ShowCalendar show_calendar_;

    QComboBox *drives_ = nullptr;
    QTreeView *folders_view_ = nullptr;
    QFileSystemModel *folders_ = nullptr;
    QLabel *date_ = nullptr;
    QComboBox *hours_ = nullptr;
    QListWidget *files_ = nullptr;
    QPushButton *show_all_ = nullptr;
    std::array<QPushButton *, 2> delete_buttons_{};
    QLineEdit *rec_file_ = nullptr;
    std::array<QLabel *, 3> clip_labels_{};
    QCheckBox *continuous_ = nullptr;
    QButtonGroup *speeds_ = nullptr;
    PlaybackView *view_ = nullptr;
};

} // namespace vestra
