/*
 * Takes a door's stills, swipe photos, event clips and full-time recording from its video server.
 * vita_ holds the live stream, records event clips into a temporary folder, and passes its packets
 * through on_media_data to vita2_, which writes the full-time recording. Stills, fallback photos
 * and output switching use separate HTTP requests. Timers drive the stills, the photo series and a
 * watch that ends a clip when the stream does not. set_up has to run before the other work, since
 * it gives vita_ its address and login.
 */
#include "station/door_capture.h"

#include "common/atomic_save.h"
#include "common/clock.h"
#include "media/clip/clip_join.h"
#include "media/live/http_get.h"
#include "media/live/live_video_ctrl.h"
#include "media/recdb/period_files.h"
#include "media/recdb/recording_database.h"
#include "station/panel_colour.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>

#include <limits>

using namespace Qt::StringLiterals;

namespace vestra {

// REC idles in the grey of the panel's other indicators.
const QColor DoorCapture::kRecGrey = panel_colour::idle;
const QColor DoorCapture::kRecRed = panel_colour::red;
const QColor DoorCapture::kRecOrange = panel_colour::orange;

const QString DoorCapture::kConnectFailed = QStringLiteral(" 無法連線影音伺服器!");
const QString DoorCapture::kConnected = QStringLiteral(" 影音伺服器已連線!");
const QString DoorCapture::kFulltimeOff = QStringLiteral(" 關閉全時錄影");
const QString DoorCapture::kFulltimeOn = QStringLiteral(" 啟動全時錄影");
const QString DoorCapture::kFulltimeFailed = QStringLiteral(" 全時錄影啟動失敗：");
const QString DoorCapture::kFulltimeWriteFailed = QStringLiteral(" 全時錄影寫入失敗：");
const QString DoorCapture::kFulltimeResumed = QStringLiteral(" 全時錄影恢復寫入");
const QString DoorCapture::kNoPhoto = QStringLiteral(" 無法取得照片：影音伺服器沒有畫面");
const QString DoorCapture::kNoClip = QStringLiteral(" 事件錄影沒有收到影像，未存檔");

namespace {

QString joined(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name);
}

void cancel(QPointer<HttpGet> &request)
{
    delete request.data(); // silently: a late answer is dropped
    request = nullptr;
}

} // namespace

DoorCapture::DoorCapture(const DoorParameters &params, LiveVideoCtrl &vita, LiveVideoCtrl &vita2,
                         QObject *parent)
    : QObject(parent)
    , params_(params)
    , vita_(vita)
    , vita2_(vita2)
    , rec_colour_(kRecGrey)
{
    still_timer_.setInterval(kStillTimerMs);
    photo_timer_.setInterval(kPhotoTimerMs);
    clip_watch_.setInterval(1000);
    connect(&still_timer_, &QTimer::timeout, this, &DoorCapture::still_tick);
    connect(&photo_timer_, &QTimer::timeout, this, &DoorCapture::photo_tick);
    connect(&clip_watch_, &QTimer::timeout, this, &DoorCapture::clip_watch_tick);
    connect(&vita_, &LiveVideoCtrl::connect_failed, this, &DoorCapture::on_connect_failed);
    connect(&vita_, &LiveVideoCtrl::connected, this, &DoorCapture::on_connected);
    connect(&vita_, &LiveVideoCtrl::record_started, this, &DoorCapture::on_record_started);
    connect(&vita_, &LiveVideoCtrl::media_data, this, &DoorCapture::on_media_data);
    connect(&vita_, &LiveVideoCtrl::digital_input, this, &DoorCapture::on_digital_input);
    connect(&vita_, &LiveVideoCtrl::motion, this, &DoorCapture::motion_detected);
    connect(&vita2_, &LiveVideoCtrl::record_failed, this, &DoorCapture::on_fulltime_failed);
    connect(&vita2_, &LiveVideoCtrl::record_started, this, &DoorCapture::on_fulltime_started);
    connect(&vita_, &LiveVideoCtrl::talk_unavailable, this,
            [this](const QString &reason) { emit message(u" "_s + reason); });
}

// These two requests are cancelled while the members their handlers use still exist. Photo
// requests are held in neither pointer and are deleted as children of this object.
DoorCapture::~DoorCapture()
{
    cancel(inet1_);
    cancel(inet2_);
}

HttpGet *DoorCapture::get(const QString &target, int timeout_ms)
{
    bool numeric = false;
    // A port that is empty, not a number or above 65535 fails the conversion, and port 80 is used.
    const quint16 port = params_.video_port().toUShort(&numeric);
    // A camera that protects its pictures still answers the door's login.
    const HttpGet::Target server{params_.video_ip(), numeric ? port : quint16(80),
                                 params_.video_user(), params_.video_password()};
    return new HttpGet(server, target.toUtf8(), timeout_ms, this);
}

QString DoorCapture::now_name() const
{
    return current_time().toString(u"yyMMdd-HHmmss"_s);
}

QString DoorCapture::temp_folder(int toggle) const
{
    return joined(params_.reader_data_folder(), u"temp"_s + QString::number(toggle));
}

void DoorCapture::set_up()
{
    // What the temporary recordings hold is from an earlier run: never an event of this one.
    for (int toggle : {0, 1})
        QDir(temp_folder(toggle)).removeRecursively();
    // The door starts without live view. on_connected starts the stills unless activate has given
    // it the focus by then.
    vita_.set_live_view(false);
    vita_.set_audio_off(true);
    vita_.set_remote_address(params_.video_ip());
    vita_.set_web_port(params_.video_port().toInt());
    vita_.set_channel(params_.video_channel().toInt());
    vita_.set_user_name(params_.video_user());
    vita_.set_password(params_.video_password());
    vita_.connect();
    vita2_.set_audio_off(true);
    vita2_.set_inactive(true);
    vita2_.set_live_view(false);
    const std::optional<int> capacity_mb = params_.rec_capacity_mb();
    // The setting is in megabytes and the recorder takes kilobytes, so 500 becomes 512000.
    // Widening to 64 bits before the multiplication keeps a large setting from overflowing an int.
    vita2_.set_record_capacity(capacity_mb ? qint64(*capacity_mb) * 1024
                                           : LiveVideoCtrl::default_capacity_kb);
    if (params_.fulltime_rec_enabled())
        Vita2_Record();
}

void DoorCapture::activate()
{
    vita_.set_inactive(false);
    vita_.set_live_view(true);
    still_timer_.stop();
    // Remembered so that on_connected does not start the stills again while the live picture is
    // shown.
    focus_ = true;
}

void DoorCapture::deactivate()
{
    vita_.set_inactive(true);
    vita_.set_live_view(false);
    still_timer_.start();
    focus_ = false;
}

// Returns a null image for bytes that are empty or cannot be decoded, which callers use as the
// test for a usable picture. An empty size asks for the picture at its own size.
QImage DoorCapture::picture_from_bytes(const QByteArray &bytes, QSize size)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (size.isEmpty())
        return reader.read();
    // A JPEG decodes fast at a half, a quarter or an eighth of its size (other
    // fractions are slower than decoding it whole): the smallest of those that
    // still fills size, and a smooth scale the rest of the way.
    const QSize whole = reader.size();
    const bool jpeg = reader.format() == "jpeg";
    int divisor = 1;
    // For a 640 x 480 JPEG and a size of 150 x 110, a half gives 320 x 240 and a quarter 160 x
    // 120, which both still fill it, but an eighth is too small. The divisor stays at 4 and the
    // smooth scale goes from 160 x 120 to 150 x 110. A picture of unknown size keeps the divisor
    // 1.
    while (jpeg && divisor < 8 && whole.width() / (divisor * 2) >= size.width()
           && whole.height() / (divisor * 2) >= size.height())
        divisor *= 2;
    if (divisor > 1)
        reader.setScaledSize(whole / divisor);
    const QImage picture = reader.read();
    if (picture.isNull() || picture.size() == size)
        return picture;
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void DoorCapture::still_tick()
{
    if (inet1_)
        return; // still busy with the tick before
    inet1_ = get(u"/cgi-bin/video.jpg"_s, kStillTimeoutMs);
    HttpGet *request = inet1_;
    connect(request, &HttpGet::finished, this, [this, request](bool ok, const QByteArray &body) {
        // The request is still emitting its signal here, so it may only be deleted later. Clearing
        // inet1_ lets the next tick ask again, whether or not this answer was good.
        request->deleteLater();
        inet1_ = nullptr;
        if (!ok)
            return;
        // A failed or unreadable answer leaves the last good still and its time stamp in place, so
        // the two stay a pair.
        const QImage picture = picture_from_bytes(body, still_size_);
        if (picture.isNull())
            return;
        still_ = picture;
        still_stamp_ = current_time().toString(u"yyyy/MM/dd HH:mm:ss"_s);
        emit still_changed();
    });
}

// Saves one photo, from the live stream if possible and otherwise by a request to the server. The
// stream serves only while live view is on and its last picture is at most kFreshPictureMs old. If
// saving from it fails, the request is made as well.
void DoorCapture::SnapShot(const QString &file_name)
{
    const std::optional<qint64> age = vita_.picture_age_ms();
    if (vita_.live_view() && age && *age <= kFreshPictureMs && vita_.save_snapshot(1, file_name))
        return;
    // A still in flight is renewed on the next tick; a photo is not, so
    // photos never cancel one another however slowly the server answers.
    cancel(inet1_);
    HttpGet *request = get(u"/cgi-bin/video.jpg"_s, kRequestTimeoutMs);
    connect(request, &HttpGet::finished, this,
            [this, request, file_name](bool ok, const QByteArray &body) {
                request->deleteLater();
                // Decoding only tests that the answer is a picture. The file gets the server's own
                // bytes, so nothing is lost by compressing again.
                if (!ok || picture_from_bytes(body).isNull() || !save_atomically(file_name, body))
                    photo_failed();
            });
}

void DoorCapture::photo_failed()
{
    // The flag is cleared at each swipe, so a series in which all five photos fail gives one
    // message, not five.
    if (photo_failure_told_)
        return;
    photo_failure_told_ = true;
    emit message(kNoPhoto);
}

void DoorCapture::set_do(bool high, const QString &channel)
{
    // A newer command replaces one still waiting for its answer. Channel 1 switched on asks for
    // do1=H, switched off for do1=L.
    cancel(inet2_);
    inet2_ =
        get(u"/cgi-bin/setdo.cgi?do"_s + channel + u'=' + (high ? u'H' : u'L'), kRequestTimeoutMs);
    HttpGet *request = inet2_;
    connect(request, &HttpGet::finished, this, [this, request] {
        request->deleteLater();
        inet2_ = nullptr;
    });
}

QString DoorCapture::read_di(int channel) const
{
    // Starts at 0, so an input for which no value is filled in reads as L.
    int value = 0;
    vita_.read_input(channel, value);
    return value == 0 ? u"L"_s : u"H"_s;
}

void DoorCapture::set_talk(bool on)
{
    vita_.set_talk_mode(on ? 1 : 0);
    vita_.set_audio_off(!on);
    if (on)
        vita_.start_talk();
    else
        vita_.stop_talk();
}

void DoorCapture::set_rec(const QColor &colour, int font_size)
{
    rec_colour_ = colour;
    rec_font_size_ = font_size;
    emit rec_changed();
}

void DoorCapture::start_rec(const QString &event_type, const QString &cardno)
{
    // Type C is a card swipe and leads to photos; the other types lead to a clip. An event that
    // comes during a clip starts no second one and does not change the type in the clip's name.
    if (event_type == u"C") {
        if (params_.swipe_capture_enabled())
            start_photos(cardno);
        return;
    }
    if (params_.event_rec_enabled() && !rec_active_)
        start_clip(event_type);
}

void DoorCapture::start_photos(const QString &cardno)
{
    photo_failure_told_ = false;
    const QString prefix = joined(params_.swipe_folder(), cardno + u'-' + now_name() + u'-');
    if (params_.swipe_photo()) {
        SnapShot(prefix + u"C.jpg"_s);
        return;
    }
    // A swipe during an earlier series ends that series, and its remaining photos are not taken.
    // The prefix is fixed here, so the photos of one series share the card number and the time of
    // the swipe.
    photo_timer_.stop();
    photo_prefix_ = prefix;
    photo_count_ = 5;
    SnapShot(photo_prefix_ + u"5.jpg"_s);
    set_rec(kRecRed, 8);
    photo_timer_.start();
}

void DoorCapture::photo_tick()
{
    // The count starts at 5 with photo 5 already taken. The ticks then find 5, 4, 3 and 2 and take
    // photos 4, 3, 2 and 1; the fifth tick finds 1, takes none and ends the series.
    const int n = photo_count_;
    photo_count_ = n - 1;
    if (n >= 2) {
        SnapShot(photo_prefix_ + QString::number(n - 1) + u".jpg"_s);
        return;
    }
    photo_prefix_.clear();
    set_rec(kRecGrey, 7);
    photo_timer_.stop();
}

void DoorCapture::start_clip(const QString &event_type)
{
    // Both temporary recordings go: the one recorded into must hold this
    // event's packets and nothing older.
    for (int toggle : {0, 1}) {
        const QString folder = temp_folder(toggle);
        // If old packets cannot be removed there is no recording at all, since they would end up
        // in this event's clip.
        if (QFileInfo::exists(folder) && !QDir(folder).removeRecursively())
            return;
    }
    vita_.record_folder(temp_folder(temp_toggle_), true);
    vita_.record_name(params_.location(), true);
    // A refused start returns before REC and the clip's state are touched, so the next event can
    // try again.
    if (!vita_.start_record(3))
        return;
    set_rec(kRecRed, 8);
    rec_seconds_ = int(params_.rec_seconds());
    if (rec_seconds_ == 0)
        rec_seconds_ = 5;
    rec_type_ = event_type;
    // Until the recording has its first packet, the clip is under way but not timed.
    rec_active_ = true;
    rec_end_.reset();
    // A second limit on the wall clock, for a stream that stops sending: the packets' own clock
    // would then stand still and never reach rec_end_.
    rec_deadline_ = current_time().addMSecs(qint64(rec_seconds_) * 1000 + kClipGraceMs);
    clip_watch_.start();
}

void DoorCapture::on_record_started()
{
    // The length counts from the start of the recording on the stream's clock. If that reads 120 s
    // and the clip lasts 5 s, the end is 125. A repeated signal does not move an end already set.
    if (rec_active_ && !rec_end_)
        rec_end_ = rec_seconds_ + rec_clock_;
}

void DoorCapture::on_media_data(qint64 running_s, const QByteArray &data)
{
    rec_clock_ = running_s;
    // The comparison is strict, so with an end of 125 the packet at 125 s still belongs to the
    // clip and the first later one ends it.
    if (rec_active_ && rec_end_ && *rec_end_ < rec_clock_)
        finish_clip();
    if (fulltime_) {
        vita2_.feed_data(int(data.size()), data);
        // A clip or a photo series leaves REC grey when it ends. The next packet turns it orange
        // again, but never while it is red or while writing fails.
        if (rec_colour_ == kRecGrey && !fulltime_failing_)
            set_rec(kRecOrange, rec_font_size_);
    }
}

void DoorCapture::on_fulltime_failed(const QString &reason)
{
    // REC stays grey until the recording goes on by itself.
    fulltime_failing_ = true;
    // fulltime_ stays true, so packets are still fed to vita2_ and the recording can recover. The
    // failing flag keeps on_media_data from turning REC orange meanwhile.
    set_rec(kRecGrey, rec_font_size_);
    emit message(kFulltimeWriteFailed + reason);
}

void DoorCapture::on_fulltime_started()
{
    // An ordinary start is not announced here; only one that follows a write failure is. The next
    // packet then brings back the orange.
    if (!fulltime_failing_)
        return;
    fulltime_failing_ = false;
    emit message(kFulltimeResumed);
}

void DoorCapture::clip_watch_tick()
{
    if (rec_active_ && current_time() >= rec_deadline_)
        finish_clip();
}

void DoorCapture::finish_clip()
{
    // Cleared first, so that a packet or tick arriving while the recorder stops cannot finish the
    // same clip twice. The recorder is stopped before move_clip reads its files.
    rec_active_ = false;
    rec_end_.reset();
    clip_watch_.stop();
    vita_.stop_record();
    set_rec(kRecGrey, 7);
    move_clip();
}

void DoorCapture::move_clip()
{
    // Every file the recorder wrote for this event, joined into one clip: a
    // clip that crosses the hour lies in two.
    const auto database = RecordingDatabase::open(temp_folder(temp_toggle_), false, nullptr);
    // Each step needs the one before it. If the database, the location or the file list is
    // missing, paths stays empty and the clip is reported as not received.
    const auto location =
        database ? database->open_location(params_.location(), nullptr) : std::nullopt;
    // The period spans the full range of its 32-bit times. The folder was emptied before the
    // recording, so whatever lies in it belongs to this event.
    const auto files = location ? files_in_period(
                           *location, Period{0, std::numeric_limits<std::uint32_t>::max()}, nullptr)
                                : std::nullopt;
    QStringList paths;
    for (const PeriodFile &file : files.value_or(QList<PeriodFile>{}))
        paths.append(file.path);
    QByteArray clip;
    if (paths.isEmpty() || !join_clips(paths, clip)) {
        emit message(kNoClip);
        return;
    }
    const QString target =
        joined(params_.event_folder(), now_name() + u'-' + rec_type_ + u".hgd"_s);
    if (!save_atomically(target, clip))
        return;
    last_filed_ = target;
    // Once a clip is filed, the next one is recorded into the other temporary folder: 0, 1, 0 and
    // so on.
    temp_toggle_ = 1 - temp_toggle_;
}

void DoorCapture::on_connect_failed()
{
    emit message(kConnectFailed);
    // Stills come from the same server, so asking on would only pile up failures. on_connected
    // starts them again.
    still_timer_.stop();
    // The stream will not end the clip any more: file what was recorded.
    if (rec_active_)
        finish_clip();
    // The full-time recording's file ends here; the stream's return begins a
    // new one, leaving the outage as a gap in the index.
    if (fulltime_)
        vita2_.stop_record();
}

void DoorCapture::on_connected()
{
    emit message(kConnected);
    if (!focus_)
        still_timer_.start();
    if (!fulltime_)
        return;
    // A recording still running only needs the stream's media type, which may differ after the
    // reconnection. One stopped by on_connect_failed is started anew; fulltime_ stayed true to
    // tell that it is wanted.
    if (vita2_.recording())
        vita2_.set_media_type(vita_.media_type());
    else
        Vita2_Record();
}

void DoorCapture::on_digital_input()
{
    // The door's video channel number also serves as the number of its input.
    const bool high = read_di(params_.video_channel().toInt()) == u"H";
    emit doorbell(high);
    // Both levels are reported through doorbell, but only the high one, the press, opens the panel
    // and starts a clip of type R.
    if (high) {
        emit pop_up();
        start_rec(u"R"_s, {});
    }
}

void DoorCapture::Vita2_Record()
{
    // vita2_ makes no connection of its own here. It records the packets on_media_data feeds it,
    // so it takes the media type from vita_ before it starts.
    vita2_.set_media_type(vita_.media_type());
    vita2_.set_remote_address(u"From Proxy"_s);
    vita2_.record_folder(params_.fulltime_folder(), true);
    vita2_.record_name(params_.location(), true);
    // fulltime_ follows the outcome, so after a failed start no packets are fed.
    fulltime_ = vita2_.start_record(3);
    if (fulltime_)
        return;
    // REC stays grey and the next click tries again.
    set_rec(kRecGrey, rec_font_size_);
    emit message(kFulltimeFailed + vita2_.record_error());
}

void DoorCapture::Label6_Click(int index)
{
    if (index != 0)
        return;
    emit sound(u"computer_beep3.wav"_s);
    if (fulltime_) {
        set_rec(kRecGrey, rec_font_size_);
        vita2_.stop_record();
        vita2_.close_record();
        fulltime_ = false;
        // Cleared with the recording, or a failure before the switch-off would keep REC grey after
        // the next start.
        fulltime_failing_ = false;
        emit message(kFulltimeOff);
    } else {
        emit message(kFulltimeOn);
        // Orange comes before the attempt because Vita2_Record sets REC back to grey when it
        // fails. In the other order a failed start would still show orange.
        set_rec(kRecOrange, rec_font_size_);
        Vita2_Record();
    }
}

} // namespace vestra
