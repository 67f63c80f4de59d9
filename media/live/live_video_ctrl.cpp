/*
 * Joins the live stream to the recorder, the presenter and the talk sender behind one control.
 * Packets come in from the stream and go through take_packet() to the recorder, then the
 * presenter, then out as a signal. Most other methods hand their call to the part that does the
 * work. The stream's connection can come and go while the other parts stay in place.
 */
#include "media/live/live_video_ctrl.h"

#include "media/live/talk_sender.h"

namespace vestra {

// A null audio output or microphone selects the system's own. The recorder gets a function rather
// than the header's bytes, because no header has arrived yet at this point.
LiveVideoCtrl::LiveVideoCtrl(std::unique_ptr<AudioOutput> audio,
                             std::unique_ptr<AudioInput> microphone, QObject *parent)
    : QObject(parent)
    , presenter_(audio ? std::move(audio) : std::make_unique<SystemAudioOutput>())
    , talk_(std::make_unique<TalkSender>(microphone ? std::move(microphone)
                                                    : std::make_unique<SystemAudioInput>()))
    , recorder_([this] { return stream_.header_bytes(); })
{
    // The class has its own connect(), which hides the one of QObject, so the qualified name is
    // needed.
    QObject::connect(&stream_, &LiveStreamClient::connect_failed, this,
                     &LiveVideoCtrl::connect_failed);
    QObject::connect(&stream_, &LiveStreamClient::connected, this, &LiveVideoCtrl::connected);
    QObject::connect(&stream_, &LiveStreamClient::packet_received, this,
                     &LiveVideoCtrl::take_packet);
    QObject::connect(&stream_, &LiveStreamClient::digital_input, this,
                     &LiveVideoCtrl::digital_input);
    QObject::connect(&stream_, &LiveStreamClient::motion, this, &LiveVideoCtrl::motion);
    // Runs on each drop, also before a retry, so neither recording nor decoding carries on from a
    // packet of the old connection.
    QObject::connect(&stream_, &LiveStreamClient::stream_dropped, this, [this] {
        recorder_.stream_ended();
        presenter_.restart();
    });
    QObject::connect(&recorder_, &StreamRecorder::record_started, this,
                     &LiveVideoCtrl::record_started);
    QObject::connect(&recorder_, &StreamRecorder::record_failed, this,
                     &LiveVideoCtrl::record_failed);
}

LiveVideoCtrl::~LiveVideoCtrl() = default;

void LiveVideoCtrl::connect()
{
    // The stream keeps its own copy for its retries, so a change of server_ takes effect at the
    // next connect().
    stream_.open(server_);
}

void LiveVideoCtrl::disconnect()
{
    stream_.close();
}

void LiveVideoCtrl::take_packet(const ClipPacket &packet, qint64 running_s)
{
    // Recording comes before the signals, so a handler that stops the recording or disconnects
    // does not cost it this packet.
    recorder_.write(packet.bytes, packet.header);
    if (presenter_.take(packet))
        emit picture_changed();
    emit media_data(running_s, packet.bytes);
}

void LiveVideoCtrl::set_live_view(bool on)
{
    presenter_.set_live_view(on);
}

void LiveVideoCtrl::set_audio_off(bool off)
{
    presenter_.set_audio_off(off);
}

void LiveVideoCtrl::start_talk()
{
    // Only the first failure raises the reason; once the flag is set, further failed starts pass
    // silently here.
    if (!talk_->start(server_) && !talk_reason_shown_) {
        talk_reason_shown_ = true;
        emit talk_unavailable(talk_->error());
    }
}

void LiveVideoCtrl::stop_talk()
{
    talk_->stop();
}

bool LiveVideoCtrl::talking() const
{
    return talk_->running();
}

void LiveVideoCtrl::record_folder(const QString &folder, bool /*apply*/)
{
    recorder_.set_folder(folder);
}

void LiveVideoCtrl::record_name(const QString &name, bool /*apply*/)
{
    recorder_.set_name(name);
}

bool LiveVideoCtrl::start_record(int /*mode*/)
{
    return recorder_.start();
}

void LiveVideoCtrl::stop_record()
{
    recorder_.stop();
}

void LiveVideoCtrl::close_record()
{
    recorder_.close();
}

void LiveVideoCtrl::feed_data(int length, const QByteArray &data)
{
    // This data goes to the recorder alone: it is not shown and raises no media_data here.
    recorder_.write_passed_on(length, data);
}

bool LiveVideoCtrl::save_snapshot(int /*mode*/, const QString &file)
{
    return presenter_.save_jpeg(file);
}

bool LiveVideoCtrl::read_input(int channel, int &value) const
{
    const std::optional<int> level = stream_.indicators().input(channel);
    // value is left untouched when the level of the input is not known.
    if (!level)
        return false;
    value = *level;
    return true;
}

void LiveVideoCtrl::set_show_settings(bool on)
{
    show_settings_ = on;
    emit picture_changed();
}

void LiveVideoCtrl::set_background(const QString &path)
{
    // Only the path is kept here, so a file that cannot be read goes unnoticed at this point.
    background_ = path;
    emit picture_changed();
}

} // namespace vestra
