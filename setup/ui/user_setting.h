#pragma once

#include "setup/parameter_editor.h"

#include <QWidget>

#include <map>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QTabWidget;

namespace vestra {

class InputFilter;

// The parameter editor's window: three tabs of controls over one door
// parameter file. It shows the editor's state and hands it every change.
class User_Setting : public QWidget
{
    Q_OBJECT

public:
    // With no environment the window asks the user, the chooser, the disk and
    // the desktop itself; tests pass their own.
    explicit User_Setting(EditorEnvironment *environment = nullptr, QWidget *parent = nullptr);
    ~User_Setting() override;

    // What the program does once the window is up: the chooser at once.
    void start();
    // Shows an existing file as if the chooser had picked it.
    void open(const QString &path);

    ParameterEditor &editor() { return *editor_; }

private:
    class DesktopEnvironment;
    class PreviewArea;

    void build_video_tab(QWidget *page);
    void build_reader_tab(QWidget *page);
    void build_alarm_tab(QWidget *page);
    QLineEdit *add_box(QWidget *page, DoorSlot slot, const char *name, const QRect &geometry);
    QCheckBox *add_check(QWidget *page, DoorSlot slot, const QString &text, const char *name,
                         const QRect &geometry);
    void add_folder_button(QWidget *page, DoorSlot slot, QAnyStringView name,
                           const QRect &geometry);
    void add_button(QWidget *page, const QString &text, const char *name, const QRect &geometry,
                    void (ParameterEditor::*action)());
    void show_state();

    std::unique_ptr<DesktopEnvironment> desktop_;
    std::unique_ptr<PreviewArea> preview_;
    std::unique_ptr<ParameterEditor> editor_;

    std::map<DoorSlot, QLineEdit *> boxes_;
    std::map<DoorSlot, InputFilter *> filters_; // the boxes' key filters, for paste too
    std::map<DoorSlot, QCheckBox *> checks_;
    QTabWidget *tabs_ = nullptr;
    QCheckBox *internet_ = nullptr;
    QButtonGroup *capture_options_ = nullptr;
    QButtonGroup *output_options_ = nullptr;
    QComboBox *rec_seconds_ = nullptr;
    QSlider *slider_ = nullptr;
    QLabel *capacity_ = nullptr;
    QLabel *space_ = nullptr;
    QLabel *message_line_ = nullptr;
    QFrame *reader_group_ = nullptr;
    QWidget *special_frame_ = nullptr;
    QCheckBox *settings_ = nullptr;
};

} // namespace vestra
