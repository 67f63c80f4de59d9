// The playback control's AVI conversion of the limited period.
#include "media/export/avi_encoders.h"
#include "media/export/avi_export.h"
#include "media/playback/playback_ctrl.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace vestra {
namespace {

// QSettings separates groups with a slash, so a sub key "A\B" and the name "VideoCompressor" give
// "A/B/VideoCompressor". The sub key is taken by value, so the caller's string keeps its
// backslashes.
QString settings_key(QString sub_key, const QString &name)
{
    return sub_key.replace(u'\\', u'/') + u'/' + name;
}

const QString kVideoName = u"VideoCompressor"_s;
const QString kAudioName = u"AudioCompressor"_s;

QList<int> as_list(const TimeParts &parts)
{
    return QList<int>(parts.begin(), parts.end());
}

} // namespace

// Offers the encoders through the chooser and stores the chosen one's name in the settings, where
// StartAVIConversion picks it up. The names and choices lists run in parallel; entry 0 is the
// empty name, which stands for copying.
int PlaybackCtrl::choose_compressor(const QString &title, const QList<AviEncoder> &encoders,
                                    const QString &name)
{
    if (!chooser_)
        return playback_result::bad_value;
    const QString key = settings_key(avi_sub_key_, name);
    QStringList names{QString()};
    QStringList choices{u"As recorded (copy)"_s};
    for (const AviEncoder &encoder : encoders) {
        names.append(encoder.name);
        choices.append(encoder.name + u" - "_s + encoder.description);
    }
    // A stored name that is not among the encoders gives -1, which becomes 0, the copy entry.
    const int current = std::max(0, int(names.indexOf(QSettings().value(key).toString())));
    const auto chosen = chooser_(title, choices, current);
    // No choice, or an index out of range, leaves the setting as it was and still returns ok.
    if (chosen && *chosen >= 0 && *chosen < names.size())
        QSettings().setValue(key, names[*chosen]);
    return playback_result::ok;
}

int PlaybackCtrl::ChooseAVIVideoCompressor(const QString &title)
{
    return choose_compressor(title, avi_video_encoders(), kVideoName);
}

int PlaybackCtrl::ChooseAVIAudioCompressor(const QString &title)
{
    return choose_compressor(title, avi_audio_encoders(), kAudioName);
}

QString PlaybackCtrl::avi_video_compressor() const
{
    return QSettings().value(settings_key(avi_sub_key_, kVideoName)).toString();
}

QString PlaybackCtrl::avi_audio_compressor() const
{
    return QSettings().value(settings_key(avi_sub_key_, kAudioName)).toString();
}

int PlaybackCtrl::StartAVIConversion()
{
    if (avi_)
        return playback_result::converting;
    if (!browser_.segment_chosen())
        return browse_result::nothing_chosen;
    const Period period = browser_.limited();
    // The name is read right after the signal returns, so a handler has to supply it during the
    // emit. Clearing it first keeps the previous conversion's name from being used again.
    avi_file_name_.clear();
    emit OnRequestAVIFileName(as_list(time_parts(period.start)), as_list(time_parts(period.end)));
    if (avi_file_name_.isEmpty())
        return playback_result::no_avi_file;
    // Seconds become milliseconds with the last second included whole: 100 to 105 gives 100000 to
    // 105999.
    auto job = std::make_unique<AviExport>(browser_.limited_files(), qint64(period.start) * 1000,
                                           qint64(period.end) * 1000 + 999, avi_video_compressor(),
                                           avi_audio_compressor());
    if (!job->start(avi_file_name_)) {
        status_text_ = job->error();
        return playback_result::avi_failed;
    }
    // Only a job that has started is kept, so after a failure avi_ is still null and another start
    // is possible.
    avi_ = std::move(job);
    avi_timer_.setInterval(0);
    // This runs at every start; without the unique connection a second conversion would be stepped
    // twice per timeout.
    connect(&avi_timer_, &QTimer::timeout, this, &PlaybackCtrl::avi_tick, Qt::UniqueConnection);
    avi_timer_.start();
    return playback_result::ok;
}

int PlaybackCtrl::StopAVIConversion()
{
    if (!avi_)
        return playback_result::wrong_state;
    end_conversion(true);
    return playback_result::ok;
}

int PlaybackCtrl::avi_progress_per_mille() const
{
    return avi_ ? avi_->progress_per_mille() : 0;
}

void PlaybackCtrl::avi_tick()
{
    // The zero-interval timer fires whenever the event loop is free, and each tick does a limited
    // number of frames, so other events get their turn in between.
    if (avi_ && !avi_->step(avi_frames_per_tick))
        end_conversion(false);
}

void PlaybackCtrl::end_conversion(bool stopped)
{
    avi_timer_.stop();
    // Taking the job out first leaves avi_ null while OnAVINotify is emitted, so a handler can
    // already start the next conversion; the local pointer keeps the job alive for size_kb().
    const std::unique_ptr<AviExport> job = std::move(avi_);
    // A job that already has an error is not finished.
    const bool written = job->error().isEmpty() && job->finish();
    if (!written) {
        status_text_ = job->error();
        emit OnAVINotify(eConversionFailed, playback_result::write_failed, job->size_kb());
        return;
    }
    // The value is 1 only when the caller stopped a job that reports itself interrupted; a
    // conversion that ran to its end gives 0.
    emit OnAVINotify(eConversionStopped, stopped && job->interrupted() ? 1 : 0, job->size_kb());
}

} // namespace vestra
