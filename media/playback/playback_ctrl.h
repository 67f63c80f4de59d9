#pragma once

#include "media/playback/map_event_scan.h"
#include "media/playback/matched_events.h"
#include "media/playback/media_map.h"
#include "media/playback/playback_engine.h"
#include "media/playback/recording_browser.h"
#include "media/present/audio_output.h"
#include "media/present/video_pipeline.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace vestra {

class AudioDecoder;
class AviExport;
struct AviEncoder;

// Results of the control's operations; docs/playback-control.md lists them.
namespace playback_result {
inline constexpr int ok = 0;
inline constexpr int nothing_open = 1101; // no clip is open
inline constexpr int open_failed = 1102;  // the clip cannot be opened
inline constexpr int bad_value = 1103;    // a speed, time or format the control does not take
inline constexpr int wrong_state =
    1105; // Pause while not playing, Resume or NextFrame while not paused
inline constexpr int no_next_frame = 1106; // NextFrame at the end of what is played
inline constexpr int no_picture = 1107;    // a snapshot before any picture was shown
inline constexpr int write_failed = 1108;  // the snapshot file cannot be written
inline constexpr int converting = 1109;    // an AVI conversion is running already
inline constexpr int no_avi_file = 1111;   // OnRequestAVIFileName gave no file name
inline constexpr int avi_failed = 1112;    // the AVI file cannot be started; status_text() says why
inline constexpr int nothing_matched = 3001; // nothing recorded in the searched time
} // namespace playback_result

// Picture formats of SaveSnapshot.
enum EPictureFormat : int {
    ePicFmtJpeg = 1,
};

// Codes of OnPlaybackStatus.
enum PlaybackStatusCode : int {
    eStartPlay = 1,
    eStopPlay = 2,
    eOpenFailed = 3,            // first = the result code; status_text() says why
    ePlaybackMethodChanged = 4, // on the media map: first the old method, second the new one
    eLimitedPeriodChanged = 5,  // on the media map: a new limited period
};

// Play methods of SetPlaybackMethod.
enum EPlayBackMethod : int {
    eFullRange = 1,      // the current segment's whole period
    eSelectedPeriod = 2, // the limited period
    eMatchedEvents = 3,  // the matched events within the limited period
};

// Codes of OnNotifyTime.
enum ENotifyTimeType : int {
    ePlayTime = 1,
    eNoMatchAtTime = 2,       // time: 6 numbers, nothing is recorded then
    eNoMatchAtTimePeriod = 3, // time: 12 numbers, start and end of a period without recording
};

// Codes of OnAVINotify.
enum EAVINotifyStatusCode : int {
    eConversionStopped = 1, // first: 1 stopped by StopAVIConversion, 0 at the end; second: KB
    eConversionFailed = 2,  // first: the result code (1108); second: KB kept
};

// Speeds: n times real time for 1 to 16, 1/n for -2 to -16, 0 as fast as
// decoding goes.
inline constexpr int eNormal = 1;
inline constexpr int eFreeGo = 0;

// Plays clips and recorded periods: PlaybackEngine paces the packets by their
// time stamps at the chosen speed, one pipeline decodes them from the nearest
// key frame and scales the pictures for the view, sound goes to the audio
// output at normal speed only. The control holds the operations and events
// the programs call. Knows no widgets: PlaybackView shows picture(),
// status_text() and the time.
class PlaybackCtrl : public QObject, private PacketSink
{
    Q_OBJECT

public:
    // Pacing timer interval; tests call tick() themselves with a FakeClock.
    static constexpr int tick_interval_ms = 10;

    explicit PlaybackCtrl(std::unique_ptr<AudioOutput> audio = nullptr, QObject *parent = nullptr);
    ~PlaybackCtrl() override;

    // A path opens that clip (read only) and stops what was playing; an empty
    // path closes the open clip and releases its file at once.
    int PlayFileName(const QString &path);
    const QString &play_file_name() const { return file_name_; }
    // Plays the open clip from its beginning.
    int Playback();
    int StopPlayback();
    // Holds the play position and the picture; Resume goes on from there.
    int Pause();
    int Resume();
    // While paused: shows the next picture; no_next_frame at the end.
    int NextFrame();
    bool paused() const { return paused_; }
    // Writes the latest picture, at its own size, to path.
    int SaveSnapshot(int format, const QString &path);
    // True: the clip starts over at its end instead of stopping.
    void AutoRepeat(bool repeat) { auto_repeat_ = repeat; }
    // Arms the end-of-clip request: at the end OnRequestNextPlayFileName is
    // raised; a handler that opens a new clip and arms the request again makes
    // playback go on with that clip, otherwise playback ends.
    int SetEndOfInterval(bool armed);
    int PlaybackSpeed(int speed);
    int playback_speed() const { return engine_.speed(); }
    // Play position in whole seconds since 1970, local time.
    qint64 CurrentTimeSec() const { return engine_.position_ms() / 1000; }

    // Recording databases: the results are browse_result's. Choosing a segment
    // or a limited period replaces what is played (playing on when playing);
    // Playback plays the limited period across the recorded files.
    int SetDatabasePath(const QString &path);
    int GetLocationList(QStringList &names) const { return browser_.locations(names); }
    int SetLocation(const QString &name);
    int GetSegmentList(QList<PeriodParts> &list) const { return browser_.segments(list); }
    int CurrentSegment(int position);
    int GetTimeIntervalList(QList<IntervalRow> &rows) const { return browser_.intervals(rows); }
    int GetCurrentSegmentPeriod(PeriodParts &period) const
    {
        return browser_.segment_period(period);
    }
    int GetLimitedPeriod(PeriodParts &period) const { return browser_.limited_period(period); }
    int SetLimitedPeriod(const PeriodParts &period);
    // With test true nothing changes and the result says whether the method
    // can be used. Full range makes the segment's period the limited period.
    int SetPlaybackMethod(int method, bool test = false);
    int playback_method() const { return method_; }
    // The events within the limited period (see join_file_events).
    int GetMatchedEventList(QList<EventRow> &rows);
    // Shows and plays on from the start of the event (matched-event method)
    // or the interval (other methods) at that position of the last list.
    int CurrentEvent(int position);
    int CloseLocation();
    int CloseDatabase();

    // AVI conversion of the limited period (see AviExport). The compressor
    // choice is kept in QSettings under the sub key, "as recorded" (stream
    // copy) unless a FFmpeg encoder was chosen.
    void AVIRegSubKey(const QString &key) { avi_sub_key_ = key; }
    // Asks the user through the chooser; not set: bad_value.
    using Chooser = std::function<std::optional<int>(const QString &title,
                                                     const QStringList &choices, int current)>;
    void set_chooser(Chooser chooser) { chooser_ = std::move(chooser); }
    int ChooseAVIVideoCompressor(const QString &title);
    int ChooseAVIAudioCompressor(const QString &title);
    QString avi_video_compressor() const; // empty: as recorded
    QString avi_audio_compressor() const; // empty: as recorded where AVI carries it
    // Raises OnRequestAVIFileName, whose handler names the file by AVIFileName.
    int StartAVIConversion();
    int StopAVIConversion();
    void AVIFileName(const QString &path) { avi_file_name_ = path; }
    bool converting() const { return avi_ != nullptr; }
    int avi_progress_per_mille() const;
    // Timer handler of the conversion: writes the next frames.
    void avi_tick();
    static constexpr int avi_frames_per_tick = 10; // keeps the window responsive

    // The time slider and the media map, drawn by PlaybackView's slider
    // widget inside the parent named by SetSliderParam (a QWidget).
    void SliderVisible(bool visible);
    bool slider_visible() const { return slider_visible_; }
    void MediaMapVisible(bool visible);
    bool media_map_visible() const { return map_visible_; }
    // Where the slider goes: x, y and width in pixels of the parent; the map lies under it.
    int SetSliderParam(QObject *parent, int x, int y, int width);
    QObject *slider_parent() const { return slider_parent_; }
    QRect slider_place() const { return slider_place_; } // height 0
    // An OLE colour: 0x00BBGGRR, or 0x800000nn for system colour nn.
    void SliderBackColor(quint32 color);
    quint32 slider_back_color() const { return slider_back_color_; }
    // The period the slider spans (the limited period, or the open clip) with
    // the recordings in it; event marks join as the scan reads the files.
    const MediaMap &media_map();
    // Joins the next file's marks to the map, waiting for the scan to read
    // them when it has not yet (the scan runs on its own thread and joins
    // what it read through the event loop); false when no file is left.
    bool map_scan_step();
    // A time picked on the slider or map: shows it and plays on from there
    // when playing; 3001 and OnNotifyTime(2) when nothing is recorded then.
    int seek_on_map(qint64 time_ms);
    // A period dragged on the map becomes the limited period, the full range
    // method becomes the selected period: OnPlaybackStatus 4 when the method
    // changed, then 5. Nothing recorded there: 3001, OnNotifyTime(3).
    int limit_on_map(qint64 from_ms, qint64 to_ms);

    // Shows the picture at time_ms (local milliseconds), decoding from the
    // key frame before it; playback goes on from there when playing. In a
    // large clip whose seek points are still being found off the window's
    // thread, the picture follows from the event loop once they are.
    int seek_to_ms(qint64 time_ms);

    bool playing() const { return playing_; }
    qint64 position_ms() const { return engine_.position_ms(); }
    qint64 start_ms() const { return engine_.start_ms(); }
    qint64 end_ms() const { return engine_.end_ms(); }
    // Why the last clip could not be opened; empty otherwise.
    const QString &status_text() const { return status_text_; }
    // The latest picture, scaled into the view size; null before the first.
    const QImage &picture() const { return picture_; }
    qint64 picture_time_ms() const { return picture_time_ms_; }
    qint64 pictures_shown() const { return pictures_shown_; }
    // The box pictures are scaled into; empty keeps their own size.
    void set_view_size(QSize size);
    // How UTC stamps become local time; the local zone's standard offset unless set.
    void set_zone_offset_s(qint64 offset) { zone_offset_s_ = offset; }

    // Timer handler: hands over every packet that is due by now.
    void tick();

signals:
    void OnRequestNextPlayFileName();
    void OnPlaybackStatus(int code, qint64 first, qint64 second);
    void OnNotifyTime(int code, const QList<int> &time);
    void OnRequestAVIFileName(const QList<int> &start, const QList<int> &end);
    void OnAVINotify(int code, qint64 first, qint64 second);
    void picture_changed();
    // The slider's visibility, place or colour changed.
    void slider_changed();
    // The map's period, recordings or event marks changed.
    void media_map_changed();

private:
    void close_media();
    // Plays the browser's limited period from now on, playing on when playing.
    void replace_with_period();
    void rewind();
    // Opens the limited period as the source unless a source is open.
    bool open_period();
    void notify_no_match(const Period &period);
    // Offers "as recorded" and the encoders, keeps the choice under the sub key's name.
    int choose_compressor(const QString &title, const QList<AviEncoder> &encoders,
                          const QString &name);
    // The map is read again at its next use; the event scan restarts.
    void invalidate_map();
    void end_conversion(bool stopped);
    // Starts reading the map's event marks on the scan's thread.
    void start_map_scan();
    // Joins the marks the scan has read so far.
    void join_map_scan();
    void add_map_events(const MapEventScan::File &file);
    // The clip's seek points are found: the seek that waited for them is done.
    void seek_points_found();
    // PacketSink
    bool decode(const TimedPacket &packet, bool sound) override;
    void present() override;
    void restart_decoding() override;
    void reach_end();
    void halt();

    std::unique_ptr<AudioOutput> audio_;
    RecordingBrowser browser_;
    PlaybackEngine engine_{*this};
    VideoPipeline video_;
    std::unique_ptr<AudioDecoder> sound_;
    QByteArray sound_tag_;
    QTimer timer_;
    QString file_name_;
    QString status_text_;
    QImage picture_;
    QSize view_size_;
    qint64 zone_offset_s_;
    bool playing_ = false;
    bool paused_ = false;
    bool auto_repeat_ = false;
    bool end_armed_ = false;
    int method_ = eFullRange;
    QList<EventRow> events_; // the matched-event list last handed out
    QString avi_sub_key_ = QStringLiteral("Software/VideoVendor/MediaAVISetting");
    Chooser chooser_;
    QString avi_file_name_;
    std::unique_ptr<AviExport> avi_;
    QTimer avi_timer_;
    bool slider_visible_ = false;
    bool map_visible_ = false;
    QPointer<QObject> slider_parent_;
    QRect slider_place_;
    quint32 slider_back_color_ = 0x80000001u;
    std::optional<MediaMap> map_;
    bool map_scan_wanted_ = false; // the map's event marks are to be read
    std::unique_ptr<MapEventScan> map_scan_;
    FileEventCache file_events_; // read once for the map and the event list
    // Starts the scan from the event loop, so that a map replaced at once
    // (a new period chosen right after) reads no file.
    QTimer map_timer_;
    std::optional<qint64> waiting_seek_ms_; // a seek made before the seek points were found
    qint64 picture_time_ms_ = 0;
    qint64 pictures_shown_ = 0;
    // While OnRequestNextPlayFileName is being handled: what the handler did.
    bool in_request_ = false;
    bool opened_in_request_ = false;
    bool armed_in_request_ = false;
};

} // namespace vestra
