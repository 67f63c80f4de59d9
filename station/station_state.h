#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace vestra {

// The per-door tables through which the door panels and the message service
// talk, and the values the main window publishes to its panels. Every table
// has one entry per door, indexed by the panel's door_index.
class StationState : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxDoors = 16;

    // door_state values.
    static constexpr int kNoLink = -1;
    static constexpr int kClosed = 0;
    static constexpr int kNotClosed = 1;
    static constexpr int kOpen = 2;

    // Makes every table hold exactly count entries; entries that stay keep
    // their values, new ones start empty or 0.
    void resize_doors(int count);
    int door_count() const { return static_cast<int>(door_info.size()); }

    // Records the panel's latest message line and adds it to the message
    // service's event list.
    void feed_message(int door_index, const QString &location, const QString &text);
    // The newest door messages, one "door:text" per line, as the message
    // window shows them; kept here so none is lost while that window is closed.
    QString event_list() const { return event_list_; }

    QStringList door_info;
    QStringList door_message;
    QStringList remote_card;
    QStringList remote_cmd;
    QList<int> bell_flag;
    QList<int> alarm_flag;
    QList<int> door_state;

    // Shutdown has begun: the panels stop polling and ignore what arrives.
    void begin_closing();
    bool closing() const { return closing_; }

    int last_door = -1;
    // Door panels connect to their video servers; off where no video server
    // is at hand (tests that bring none).
    bool live_video = false;
    QString current_parameter_file;
    int main_height = 0; // twips
    int main_width = 0;  // twips

signals:
    // One door message as fed: "location/HH:MM:SS text".
    void message_fed(int door_index, const QString &text);
    void event_list_changed(const QString &event_list);
    void closing_started();

private:
    QString event_list_;
    bool closing_ = false;
};

// The event list after one more door message: at most 16 lines, newest last.
QString append_event_line(const QString &list, int door_index, const QString &text);

} // namespace vestra
