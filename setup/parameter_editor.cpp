/*
 * Holds the state behind the door parameter form and applies the rules that tie its values
 * together. Edits go into shown_, while record_ holds what was last read from a file or collected
 * for one. Opening a file reads it into record_ and replays the values through the setters that
 * user edits use; saving checks the boxes, collects shown_ into record_ and writes that to the
 * path in request_. The same request_ serves file and folder choices, so its mode tells what the
 * last answer meant. The user, the disk, other programs and the video are reached through env_ and
 * preview_.
 */
#include "setup/parameter_editor.h"

#include "common/big5_text.h"
#include "common/paths.h"
#include "common/typed_edit.h"
#include "doorparams/file_chooser.h"
#include "doorparams/para_file.h"
#include "media/recdb/location_list.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vestra {

const QString ParameterEditor::kCaption = QStringLiteral("參數設定");
const QString ParameterEditor::kChooserTitle = QStringLiteral("使用者參數檔載入");
const QString ParameterEditor::kNewFileCaption = QStringLiteral("新增參數檔，檔案名稱：");
const QString ParameterEditor::kOpenedCaption = QStringLiteral("參數載入：");
const QString ParameterEditor::kBadFile = QStringLiteral("不正確參數檔");
const QString ParameterEditor::kNoLocation = QStringLiteral("尚未輸入安裝位置說明");
const QString ParameterEditor::kLocationNotFolderName =
    QStringLiteral("安裝位置含有不可用於資料夾名稱的字元");
const QString ParameterEditor::kFolderMissing = QStringLiteral("資料存檔路徑不存在，無法更新資料");
const QString ParameterEditor::kNotBig5 = QString::fromUtf16(kNotInBig5);
const QString ParameterEditor::kSaveFailed = QStringLiteral("參數檔存檔失敗：");
const QString ParameterEditor::kSavedQuestion =
    QStringLiteral("全部設定值必須要等到程式重新啟動後，才會生效！，要繼續編輯其他參數檔?");
const QString ParameterEditor::kUnsavedQuestion = QStringLiteral("資料尚未存檔，要繼續?");
const QString ParameterEditor::kValueTooLarge =
    QStringLiteral("Input card machine password, less than 65536 ");
const QString ParameterEditor::kAutoSetupTitle = QStringLiteral("資料夾自動設定");
const QString ParameterEditor::kAutoSetupNoLocation = QStringLiteral("安裝位置尚未輸入資料");
const QString ParameterEditor::kAutoSetupQuestion =
    QStringLiteral("資料夾自動設定功能將依據 指定位置 及 <安裝位置> 產生檔案夾\r\n"
                   "請確定 <安裝位置> 內容合乎檔案夾命名原則！");
const QString ParameterEditor::kFolderNotCreated = QStringLiteral("資料夾建立失敗：");
const QString ParameterEditor::kPageNotOpened = QStringLiteral("無法開啟網頁：");
const QString ParameterEditor::kCapacityLabel = QStringLiteral("錄影容量：");
const QString ParameterEditor::kSpaceLabel = QStringLiteral("可用 / 總空間容量：");

namespace {

// The kind picks the setter that fill_from_record uses for a slot, and only text slots take part
// in the Big5 check.
enum class SlotKind { text, check, output, seconds, photo, capacity };

SlotKind slot_kind(DoorSlot slot)
{
    switch (slot) {
    case DoorSlot::door_password_enabled:
    case DoorSlot::one_in_one_out:
    case DoorSlot::swipe_capture_enabled:
    case DoorSlot::event_rec_enabled:
    case DoorSlot::sensor_detect:
    case DoorSlot::motion_detect:
    case DoorSlot::alarm_output:
    case DoorSlot::auto_arm:
    case DoorSlot::auto_disarm:
    case DoorSlot::fulltime_rec_enabled:
        return SlotKind::check;
    case DoorSlot::output_mode:
        return SlotKind::output;
    case DoorSlot::rec_seconds:
        return SlotKind::seconds;
    case DoorSlot::swipe_photo:
        return SlotKind::photo;
    case DoorSlot::rec_capacity_mb:
        return SlotKind::capacity;
    // A slot not listed above counts as text: it is loaded through set_text and checked for Big5.
    default:
        return SlotKind::text;
    }
}

// Boxes whose number must stay below 65536.
bool is_short_number(DoorSlot slot)
{
    switch (slot) {
    case DoorSlot::video_port:
    case DoorSlot::reader_port:
    case DoorSlot::special_password:
    case DoorSlot::door_password:
    case DoorSlot::arm_password:
        return true;
    default:
        return false;
    }
}

QString folder_caption(DoorSlot slot)
{
    switch (slot) {
    case DoorSlot::reader_data_folder:
        return QStringLiteral("卡機資料存檔路徑選擇");
    case DoorSlot::swipe_folder:
        return QStringLiteral("刷卡照相存檔路徑選擇");
    case DoorSlot::event_folder:
        return QStringLiteral("事件錄影存檔路徑選擇");
    default:
        return QStringLiteral("全時錄影存檔路徑選擇");
    }
}

bool folder_exists(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo(from_native(folder)).isDir();
}

// These values are the numbers stored in the output_mode slot (0, 1, 2), so their order must not
// change. choose_output also uses special_function as its upper bound.
enum class Output { unused, reader_alarm, special_function };

} // namespace

// record_ is copied from shown_, so the class has to declare shown_ first.
ParameterEditor::ParameterEditor(EditorEnvironment &environment, PreviewControl &preview)
    : env_(environment)
    , preview_(preview)
    , shown_(DoorParameters::new_file_defaults())
    , record_(shown_)
    , caption_(kCaption)
    , capacity_text_(kCapacityLabel)
{}

QString ParameterEditor::space_text() const
{
    // Until a drive has been measured only the label appears; afterwards figures of 5000 and 20000
    // add "5000/20000MB" to it.
    if (!figures_)
        return kSpaceLabel;
    return kSpaceLabel + QString::number(figures_->free_half_mb) + u'/'
           + QString::number(figures_->total_mb) + u"MB";
}

bool ParameterEditor::reader_group_enabled() const
{
    return leading_number(text(DoorSlot::reader_station)) != 0;
}

bool ParameterEditor::special_function_enabled() const
{
    return output_mode() == static_cast<int>(Output::special_function);
}

bool ParameterEditor::alarm_output_enabled() const
{
    // False in the same mode in which choose_output zeroes the alarm_output slot; the two rules
    // belong together.
    return output_mode() != static_cast<int>(Output::reader_alarm);
}

bool ParameterEditor::accepts_key(DoorSlot slot, QChar key) const
{
    // Codes below the space are keys such as Backspace and Enter, which must pass even in
    // digit-only boxes.
    if (key.unicode() < u' ')
        return true;
    switch (slot) {
    case DoorSlot::location:
        // This filters typing only. A location loaded from a file goes through set_text, which
        // does not apply it, so save and auto_setup_folders check the name again.
        return !QStringView(u",./;?\\`").contains(key);
    case DoorSlot::video_ip:
    case DoorSlot::reader_ip:
        // With internet_ set every other character passes too, so a host name can be entered in
        // place of a numeric address.
        return internet_ || key.isDigit() || key == u'.';
    case DoorSlot::video_channel:
    case DoorSlot::reader_station:
        return key.isDigit();
    default:
        return is_short_number(slot) ? key.isDigit() : true;
    }
}

int ParameterEditor::max_length(DoorSlot slot)
{
    return is_short_number(slot) ? kShortNumberLength : 0;
}

bool ParameterEditor::accepts_edit(DoorSlot slot, const QString &before, const QString &after) const
{
    if (!within_typing_limit(before, after, max_length(slot)))
        return false;
    // Only the added characters are tested, so a loaded value that breaks the typing rules can
    // still be edited. Control characters are refused although accepts_key passes them: here they
    // would be content, such as a pasted line break, and not an editing key.
    const QString added = characters_added(before, after);
    return std::all_of(added.begin(), added.end(), [&](QChar c) {
        return c.category() != QChar::Other_Control && accepts_key(slot, c);
    });
}

void ParameterEditor::set_text(DoorSlot slot, const QString &text)
{
    // 65535 is kept, while 65536 empties the slot instead of leaving the former value. Loading a
    // file comes through here as well, so a stored number above the limit also ends up empty.
    if (is_short_number(slot) && leading_number(text) >= 65536) {
        shown_.set_text(slot, QString());
        message_line_ = kValueTooLarge;
        env_.beep();
        return;
    }
    shown_.set_text(slot, text);
}

void ParameterEditor::set_checked(DoorSlot slot, bool on)
{
    shown_.set_number(slot, on ? 1 : 0);
    // Clearing motion detection also ends the motion-window mode; setting it does not start that
    // mode.
    if (slot == DoorSlot::motion_detect && !on)
        tick_settings(false);
}

void ParameterEditor::choose_output(int mode)
{
    // An unknown mode, say 7 from a file, is ignored and the mode already in shown_ stays.
    if (mode < 0 || mode > static_cast<int>(Output::special_function))
        return;
    shown_.set_number(DoorSlot::output_mode, mode);
    // Leaving this mode later does not bring the cleared tick back.
    if (mode == static_cast<int>(Output::reader_alarm))
        shown_.set_number(DoorSlot::alarm_output, 0);
}

void ParameterEditor::choose_photo(bool photo)
{
    shown_.set(DoorSlot::swipe_photo, FieldValue::boolean(photo));
}

void ParameterEditor::set_internet(bool on)
{
    // Changes only what may be typed from now on; addresses already entered stay as they are.
    internet_ = on;
}

void ParameterEditor::move_slider(int position)
{
    // The position is kept even without figures, so that recompute_capacity can apply it once a
    // drive has been measured. With a free half of 5000 MB, position 25 gives a capacity of 1250.
    slider_ = position;
    if (!figures_)
        return;
    shown_.set_number(DoorSlot::rec_capacity_mb,
                      static_cast<double>(capacity_for_slider(*figures_, position)));
    show_capacity();
}

void ParameterEditor::tick_settings(bool on)
{
    // Lets change_tab and set_checked pass false at any time; without it, a repeated true would
    // also reconnect the stream.
    if (on == settings_ticked_)
        return;
    settings_ticked_ = on;
    preview_.set_settings_mode(on);
    // Turning the mode on reconnects with the values now in the boxes. Turning it off restores the
    // width and leaves the stream connected.
    if (on) {
        preview_.set_width_twips(kSettingsPreviewWidthTwips);
        connect_preview();
    } else {
        preview_.set_width_twips(kPreviewWidthTwips);
    }
}

void ParameterEditor::change_tab(Tab tab)
{
    preview_.set_visible(tab != Tab::reader);
    if (tab == Tab::video) {
        // Sent directly because tick_settings(false) does nothing when the tick is already off;
        // the video tab thus gets the plain mode and width in either case.
        preview_.set_settings_mode(false);
        preview_.set_width_twips(kPreviewWidthTwips);
    }
    if (tab != Tab::alarm)
        tick_settings(false);
}

void ParameterEditor::file_select_process()
{
    request_.title = kChooserTitle;
    env_.show_chooser(request_);
    // Naming a new file changes only the caption, so the values on show become its starting
    // content.
    if (request_.mode == chooser_mode::new_file_named)
        caption_ = kNewFileCaption + request_.path;
    else if (request_.mode == chooser_mode::existing_file_chosen)
        open(request_.path);
}

void ParameterEditor::open(const QString &path)
{
    request_.mode = chooser_mode::existing_file_chosen;
    request_.path = path;
    caption_ = kOpenedCaption + request_.path;
    // The form is filled after a failed read too, from what para_read left in record_. The failure
    // is added to the caption after the message, whose title therefore has the path alone.
    if (!para_read(request_.path, record_)) {
        env_.inform(caption_, kBadFile);
        caption_ += u' ' + kBadFile;
    }
    fill_from_record();
    measure(text(DoorSlot::fulltime_folder));
    show_capacity();
    const double capacity = shown_.value(DoorSlot::rec_capacity_mb).to_number();
    // Works the slider back from the stored capacity: 1250 of 5000 gives 25, and a capacity above
    // the free half stops at 100. The position is assigned directly because move_slider would
    // replace the loaded capacity with one computed from a whole percentage. The test for a
    // positive free half prevents a division by zero.
    if (figures_ && figures_->free_half_mb > 0) {
        const long position = std::lround(capacity / figures_->free_half_mb * 100);
        slider_ = static_cast<int>(std::clamp(position, 0L, 100L));
    }
}

// Field by field in file order, through the same changes the user makes, so
// that the dependent rules run as they do for typing and clicking.
void ParameterEditor::fill_from_record()
{
    // The cast relies on the slot values running from 0 to kDoorSlotCount - 1 without gaps.
    for (int n = 0; n < kDoorSlotCount; ++n) {
        const auto slot = static_cast<DoorSlot>(n);
        const FieldValue &value = record_.value(slot);
        switch (slot_kind(slot)) {
        case SlotKind::text:
        case SlotKind::seconds:
            set_text(slot, value.to_text());
            break;
        case SlotKind::check:
            set_checked(slot, value.to_flag());
            break;
        case SlotKind::output:
            choose_output(value.to_int());
            break;
        case SlotKind::photo:
            choose_photo(value.to_bool());
            break;
        case SlotKind::capacity:
            // Kept exactly as loaded; open derives the slider from it afterwards.
            shown_.set(slot, value);
            break;
        }
    }
}

// The characters of the text boxes that a Big5 file cannot hold.
QString ParameterEditor::characters_not_in_big5() const
{
    QString texts;
    for (int n = 0; n < kDoorSlotCount; ++n) {
        const auto slot = static_cast<DoorSlot>(n);
        if (slot_kind(slot) == SlotKind::text)
            texts += text(slot);
    }
    return characters_outside_cp950(texts);
}

DoorParameters ParameterEditor::collected() const
{
    DoorParameters record = shown_;
    // The seconds are edited as text. Their leading number goes into the copy only, so shown_
    // keeps what was typed.
    record.set_number(DoorSlot::rec_seconds, leading_number(text(DoorSlot::rec_seconds)));
    return record;
}

void ParameterEditor::refuse_save(const QString &text)
{
    message_line_ = text;
    env_.inform(caption_, text);
}

void ParameterEditor::save()
{
    // The first failed check ends the save with its own message, and para_write is not reached
    // until all checks have passed.
    const QString location = text(DoorSlot::location);
    if (location.isEmpty())
        return refuse_save(kNoLocation);
    // Written, such a character would become "?" and the value another one.
    if (const QString outside = characters_not_in_big5(); !outside.isEmpty())
        return refuse_save(kNotBig5 + outside);
    // The location names the door's folder and its recording-database location.
    if (!location_name_bytes(location))
        return refuse_save(kLocationNotFolderName);
    if (request_.path.isEmpty())
        return refuse_save(FileChooser::kNoName);
    // record_ already has the new values when a folder check below refuses the save.
    record_ = collected();
    // The full-time folder is not in this list, so a missing one does not stop the save.
    for (DoorSlot slot :
         {DoorSlot::reader_data_folder, DoorSlot::swipe_folder, DoorSlot::event_folder}) {
        if (!folder_exists(text(slot)))
            return refuse_save(kFolderMissing);
    }
    QString error;
    if (!para_write(request_.path, record_, &error))
        return refuse_save(kSaveFailed + error);
    if (env_.ask_yes_no(caption_, kSavedQuestion)) {
        // With the path cleared, the next save is refused until a file has been chosen, so further
        // edits cannot overwrite the file just written.
        request_.path.clear();
        caption_ = kCaption;
    } else {
        env_.quit();
    }
}

void ParameterEditor::quit()
{
    env_.quit();
}

void ParameterEditor::open_or_new()
{
    if (request_.mode == chooser_mode::new_file_named
        && !env_.ask_yes_no(caption_, kUnsavedQuestion))
        return;
    file_select_process();
}

void ParameterEditor::choose_folder(DoorSlot slot)
{
    const QString folder = ask_folder(folder_caption(slot));
    if (!folder.isEmpty())
        set_text(slot, folder);
    // Runs after a cancelled choice as well, so the capacity is then recomputed from the slider
    // too.
    recompute_capacity();
    // The next folder choice opens at the card-reader data folder.
    request_.folder = text(DoorSlot::reader_data_folder);
}

void ParameterEditor::auto_setup_folders()
{
    const QString location = text(DoorSlot::location);
    if (location.isEmpty())
        return env_.inform(kAutoSetupTitle, kAutoSetupNoLocation);
    // The location becomes a folder under the chosen one, never a path elsewhere.
    if (!location_name_bytes(location))
        return env_.inform(kAutoSetupTitle, kLocationNotFolderName);
    if (!env_.ask_yes_no(kAutoSetupTitle, kAutoSetupQuestion))
        return;
    const QString folder = ask_folder(kAutoSetupTitle);
    if (folder.isEmpty())
        return;
    // With the location Gate1, the chosen folder gets Gate1, and Gate1 gets CardImage, Video and
    // EventRec. The base must come first because make_folder creates a single level. The first
    // failure skips the rest, but folders already created and boxes already filled stay.
    const QString base = join_path(folder, location);
    if (!make_folder(DoorSlot::reader_data_folder, base)
        || !make_folder(DoorSlot::swipe_folder, join_path(base, QStringLiteral("CardImage")))
        || !make_folder(DoorSlot::fulltime_folder, join_path(base, QStringLiteral("Video")))
        || !make_folder(DoorSlot::event_folder, join_path(base, QStringLiteral("EventRec"))))
        return;
    recompute_capacity();
}

// The folder the user picked in the chooser, or empty. A chooser closed with
// its close box answers nothing: it counts as cancelled, so that the folder it
// was opened at lands in no box and the next file choice is not a folder one.
QString ParameterEditor::ask_folder(const QString &title)
{
    request_.mode = chooser_mode::folder;
    request_.title = title;
    env_.show_chooser(request_);
    if (request_.mode == chooser_mode::folder) {
        request_.mode.clear();
        request_.folder.clear();
    }
    return request_.folder;
}

// Puts path into the slot's box and creates that one folder level.
bool ParameterEditor::make_folder(DoorSlot slot, const QString &path)
{
    set_text(slot, path);
    // An existing folder counts as success, so the setup can be repeated for the same location.
    // After a failure the box still shows the path.
    if (folder_exists(path) || QDir().mkdir(from_native(path)))
        return true;
    env_.inform(kAutoSetupTitle, kFolderNotCreated + path);
    return false;
}

void ParameterEditor::measure(const QString &folder)
{
    // A drive that cannot be measured leaves the earlier figures in place.
    if (const std::optional<DriveSpace> drive = env_.measure_drive(folder))
        figures_ = space_figures(*drive);
}

void ParameterEditor::recompute_capacity()
{
    const QString fulltime = text(DoorSlot::fulltime_folder);
    // Falls back to the card-reader data folder while the full-time folder is empty or missing.
    // Applying the slider again keeps the percentage and not the megabytes: at 25, a free half
    // that grows from 5000 to 8000 moves the capacity from 1250 to 2000.
    measure(folder_exists(fulltime) ? fulltime : text(DoorSlot::reader_data_folder));
    move_slider(slider_);
}

void ParameterEditor::show_capacity()
{
    capacity_text_ = kCapacityLabel + shown_.text(DoorSlot::rec_capacity_mb) + u"MB";
}

void ParameterEditor::connect_preview()
{
    // Ends the former stream first, then connects with the boxes as they stand, saved or not.
    preview_.disconnect_stream();
    preview_.connect_stream(text(DoorSlot::video_ip),
                            static_cast<int>(leading_number(text(DoorSlot::video_port))),
                            static_cast<int>(leading_number(text(DoorSlot::video_channel))),
                            text(DoorSlot::video_user), text(DoorSlot::video_password));
}

void ParameterEditor::search_video_servers()
{
    // The preview is disconnected before the other program starts; the reader counterparts below
    // leave the stream alone.
    preview_.disconnect_stream();
    start_program(QStringLiteral("ipsetter"));
}

void ParameterEditor::open_video_server_page()
{
    preview_.disconnect_stream();
    open_page(text(DoorSlot::video_ip) + u':' + text(DoorSlot::video_port));
}

void ParameterEditor::search_reader_servers()
{
    start_program(QStringLiteral("readerfinder"));
}

void ParameterEditor::open_reader_server_page()
{
    open_page(text(DoorSlot::reader_ip));
}

void ParameterEditor::start_program(const QString &name)
{
    QString error;
    if (!env_.start_program(name, &error))
        env_.inform(caption_, error);
}

void ParameterEditor::open_page(const QString &address)
{
    const QString text = u"http://"_s + address;
    // The address is typed by the user; it only ever becomes a web address.
    const QUrl url(text, QUrl::StrictMode);
    // The order matters: the page is opened only for a valid address with a host. An empty
    // video_ip with port 80 leaves a port but no host, and so ends in the message.
    if (!url.isValid() || url.host().isEmpty() || !env_.open_web_page(url))
        env_.inform(caption_, kPageNotOpened + text);
}

} // namespace vestra
