#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace vestra {

// Converts the video and sound of recorded clips into one AVI file. Either
// "as recorded" (the coded frames copied as they are) or re-encoded by a
// named FFmpeg encoder (see avi_video_encoders(), avi_audio_encoders() and
// AviAudioTrack for the sound). Clips are read in the order
// given, which must be time order; only packets whose time lies in the
// window are written, starting at the first key frame. Pictures and sound
// take their times from their stamps on one clock (ExportClock): a pause in
// the recording longer than a second is closed up, so the file plays the
// recorded pieces back to back, and sound keeps its place beside the
// pictures through a late start or a dropout.
//
// The work goes in steps, so a caller on a user-interface thread can convert
// a little at each timer tick and stop at any point:
//
//     AviExport job(clips, from_ms, to_ms);
//     if (!job.start(path)) ... job.error()
//     while (!stop_asked && job.step()) show(job.progress_per_mille());
//     job.finish();   // a playable file of what was written, job.size_kb()
//
// The file is written beside its final name and takes that name at finish(),
// replacing a file of the same name.
class AviExport
{
public:
    // Window times are local milliseconds, as ClipReader::time_ms gives them.
    // An empty encoder name copies the frames. The sound is exported when
    // the first frames read (for the frame rate) have some.
    AviExport(QStringList clips, qint64 from_ms, qint64 to_ms, QString video_encoder = {},
              QString audio_encoder = {});
    ~AviExport();
    AviExport(const AviExport &) = delete;
    AviExport &operator=(const AviExport &) = delete;

    // Finds the first key frame in the window, the frame rate and the picture
    // size, and writes the file's header. False, with error(), when there is
    // nothing to export or the file or the encoder cannot be opened; then no
    // file is left behind.
    bool start(const QString &out_path);
    // Writes up to max_packets more frames, and the sound between them. False once everything is
    // written or a write failed (error() is then set).
    bool step(int max_packets = 100);
    // Writes the index and gives the file its name. Called before the end,
    // it keeps what was written so far as a playable file.
    bool finish();

    // 0 to 1000: how far through the clips' bytes the export is.
    int progress_per_mille() const;
    qint64 frames() const;    // frames written so far
    int frame_rate() const;   // frames a second of the file
    bool interrupted() const; // finished before the end of the window
    qint64 size_kb() const;   // of the finished file, rounded up
    const QString &error() const;

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace vestra
