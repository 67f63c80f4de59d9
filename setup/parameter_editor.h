#pragma once

#include "doorparams/chooser_request.h"
#include "doorparams/door_parameters.h"
#include "setup/drive_space.h"
#include "setup/editor_environment.h"

#include <QString>

#include <optional>

namespace vestra {

// The decisions of the parameter editor, free of widgets. It holds what the
// form's controls show as the 36 slots (check boxes as 0 or 1, the output
// option as its index, the recording time as the text of its list) and the
// state around them; the form shows that state and reports every change.
class ParameterEditor
{
public:
    enum class Tab { video, reader, alarm };

    static const QString kCaption;
    static const QString kChooserTitle;
    static const QString kNewFileCaption;
    static const QString kOpenedCaption;
    static const QString kBadFile;
    static const QString kNoLocation;
    static const QString kLocationNotFolderName;
    static const QString kFolderMissing;
    static const QString kNotBig5;
    static const QString kSaveFailed;
    static const QString kSavedQuestion;
    static const QString kUnsavedQuestion;
    static const QString kValueTooLarge;
    static const QString kAutoSetupTitle;
    static const QString kAutoSetupNoLocation;
    static const QString kAutoSetupQuestion;
    static const QString kFolderNotCreated;
    static const QString kPageNotOpened;
    static const QString kCapacityLabel;
    static const QString kSpaceLabel;

    // Widths of the preview, normal and in the motion-window mode.
    static constexpr int kPreviewWidthTwips = 4140;
    static constexpr int kSettingsPreviewWidthTwips = 8000;
    // Port and password boxes take five digits at most.
    static constexpr int kShortNumberLength = 5;

    ParameterEditor(EditorEnvironment &environment, PreviewControl &preview);

    // What the form shows.
    const DoorParameters &shown() const { return shown_; }
    QString text(DoorSlot slot) const { return shown_.text(slot); }
    bool checked(DoorSlot slot) const { return shown_.flag(slot); }
    int output_mode() const { return shown_.output_mode(); }
    bool photo_chosen() const { return shown_.swipe_photo(); }
    const QString &caption() const { return caption_; }
    const QString &message_line() const { return message_line_; }
    const QString &capacity_text() const { return capacity_text_; }
    QString space_text() const;
    int slider() const { return slider_; }
    bool internet() const { return internet_; }
    bool settings_ticked() const { return settings_ticked_; }
    bool settings_enabled() const { return checked(DoorSlot::motion_detect); }
    // The reader group below its station-number box follows that number.
    bool reader_group_enabled() const;
    bool special_function_enabled() const;
    bool alarm_output_enabled() const;
    bool capture_options_enabled() const { return checked(DoorSlot::swipe_capture_enabled); }
    const ChooserRequest &request() const { return request_; }

    // Input filters: whether a typed character is taken into the slot's box
    // (Backspace and other control characters always are), and the longest
    // text the box takes (0: no limit).
    bool accepts_key(DoorSlot slot, QChar key) const;
    static int max_length(DoorSlot slot);
    // Whether an edit of the slot's box, typed or pasted, is taken: every
    // character it brings in passes the key filter (control characters, which
    // no key puts in, never do), and it makes the text no longer than the
    // limit. A longer value read from the file is shown and saved whole.
    bool accepts_edit(DoorSlot slot, const QString &before, const QString &after) const;

    // Changes the user makes; each applies the rules that depend on it.
    void set_text(DoorSlot slot, const QString &text);
    void set_checked(DoorSlot slot, bool on);
    void choose_output(int mode);
    void choose_photo(bool photo);
    void set_internet(bool on);
    void move_slider(int position);
    void tick_settings(bool on);
    void change_tab(Tab tab);

    // Buttons.
    void file_select_process(); // also what the program does at start
    // Opens an existing file as when the chooser picks it.
    void open(const QString &path);
    void open_or_new();
    void save();
    void quit();
    void choose_folder(DoorSlot slot);
    void auto_setup_folders();
    void connect_preview();
    void search_video_servers();
    void open_video_server_page();
    void search_reader_servers();
    void open_reader_server_page();

private:
    void fill_from_record();
    QString ask_folder(const QString &title);
    void refuse_save(const QString &text);
    void measure(const QString &folder);
    void recompute_capacity();
    void show_capacity();
    bool make_folder(DoorSlot slot, const QString &path);
    void start_program(const QString &name);
    void open_page(const QString &address);
    QString characters_not_in_big5() const;
    DoorParameters collected() const;

    EditorEnvironment &env_;
    PreviewControl &preview_;
    ChooserRequest request_;
    DoorParameters shown_;
    DoorParameters record_; // the working copy: the file last read or written
    QString caption_;
    QString message_line_;
    QString capacity_text_;
    std::optional<SpaceFigures> figures_;
    int slider_ = 0;
    bool internet_ = false;
    bool settings_ticked_ = false;
};

} // namespace vestra
