#pragma once

#include "doorparams/chooser_request.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace vestra {

// Size and free space of one drive, in bytes.
struct DriveSpace
{
    qint64 total_bytes = 0;
    qint64 free_bytes = 0;
};

// What the parameter editor needs from the world around it: the user, the
// chooser, the disk and the other programs. The form supplies the real ones;
// tests answer in their place.
class EditorEnvironment
{
public:
    virtual ~EditorEnvironment() = default;
    virtual void inform(const QString &title, const QString &text) = 0;
    virtual bool ask_yes_no(const QString &title, const QString &text) = 0;
    // Shows the chooser modally; it answers in request.
    virtual void show_chooser(ChooserRequest &request) = 0;
    // Nothing when the drive of folder cannot be measured.
    virtual std::optional<DriveSpace> measure_drive(const QString &folder) = 0;
    virtual bool start_program(const QString &name, QString *error) = 0;
    virtual bool open_web_page(const QUrl &url) = 0;
    virtual void beep() = 0;
    virtual void quit() = 0;
};

// The live-video preview as the editor drives it.
class PreviewControl
{
public:
    virtual ~PreviewControl() = default;
    virtual void connect_stream(const QString &address, int port, int channel, const QString &user,
                                const QString &password) = 0;
    virtual void disconnect_stream() = 0;
    // The motion-window mode, in which the preview shows the windows to set up.
    virtual void set_settings_mode(bool on) = 0;
    virtual void set_width_twips(int width) = 0;
    virtual void set_visible(bool visible) = 0;
};

} // namespace vestra
