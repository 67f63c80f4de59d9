/*
 * Provides two doubles for tests of the parameter editor, one for its surroundings and one for its
 * video preview. The first takes its replies from fields that a test fills before the action and
 * notes requests in separate lists or counters. The second gives no replies and puts all its calls
 * into one list, so the order between different kinds of call can be checked.
 */
#pragma once

#include "setup/editor_environment.h"

#include <QStringList>
#include <QUrl>

#include <deque>
#include <functional>

namespace vestra::testing {

// Stands in for the user, the chooser, the disk and the desktop, answering
// from a script and recording what the editor asked of it.
class FakeEnvironment : public EditorEnvironment
{
public:
    void inform(const QString &, const QString &text) override { shown.append(text); }
    // Answers are used up from the front, so {true, false} means yes, then no. A question beyond
    // the list is recorded and answered no.
    bool ask_yes_no(const QString &, const QString &text) override
    {
        asked.append(text);
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // The title is noted first, since the callback may change the request. Without a callback the
    // request goes back untouched.
    void show_chooser(ChooserRequest &request) override
    {
        chooser_titles.append(request.title);
        if (chooser)
            chooser(request);
    }
    // The same reply is given for whatever folder is asked about; an empty drive means it could
    // not be measured.
    std::optional<DriveSpace> measure_drive(const QString &folder) override
    {
        measured.append(folder);
        return drive;
    }
    // The name is recorded even when the start is made to fail. The error is written only when
    // program_error has text.
    bool start_program(const QString &name, QString *error) override
    {
        started.append(name);
        if (!program_error.isEmpty())
            *error = program_error;
        return program_error.isEmpty();
    }
    bool open_web_page(const QUrl &url) override
    {
        pages.append(url.toString());
        return true;
    }
    void beep() override { ++beeps; }
    void quit() override { ++quits; }

    QStringList shown;
    QStringList asked;
    std::deque<bool> answers;
    QStringList chooser_titles;
    std::function<void(ChooserRequest &)> chooser;
    std::optional<DriveSpace> drive;
    QStringList measured;
    QStringList started;
    QString program_error;
    QStringList pages;
    int beeps = 0;
    int quits = 0;
};

// Records what the editor asks of the preview, one line per call.
class FakePreview : public PreviewControl
{
public:
    void connect_stream(const QString &address, int port, int channel, const QString &user,
                        const QString &password) override
    {
        // User and password are filled in by one call, so a user name containing "%5" is not
        // itself replaced.
        calls.append(QStringLiteral("connect %1 %2 %3 %4 %5")
                         .arg(address)
                         .arg(port)
                         .arg(channel)
                         .arg(user, password));
    }
    void disconnect_stream() override { calls.append(QStringLiteral("disconnect")); }
    void set_settings_mode(bool on) override
    {
        // Flags are written as 1 or 0, as in "settings 1".
        calls.append(QStringLiteral("settings %1").arg(on ? 1 : 0));
    }
    void set_width_twips(int width) override
    {
        calls.append(QStringLiteral("width %1").arg(width));
    }
    void set_visible(bool visible) override
    {
        calls.append(QStringLiteral("visible %1").arg(visible ? 1 : 0));
    }

    QStringList calls;
};

} // namespace vestra::testing
