#pragma once

#include <QString>

namespace vestra {

class CardReaderSimulator;

// The line commands of cardreader-sim, one per line:
//   add PORT STATION [LOGIN]   a controller on 127.0.0.1:PORT (0 picks one)
//   remove PORT                stop it (a restart is remove, then add)
//   card PORT CODE DIR         card read, CODE 8 hex digits, DIR in|out
//   key PORT CODE              keypad code, 0 to 65535
//   door PORT STATUS           closed|ajar|open or the status byte in hex
//   silent PORT on|off         stop answering polls
//   split PORT on|off          send each frame in two writes
//   merge PORT on|off          send frames two at a time in one write
//   drop PORT                  close the station's connection
//   reset PORT                 break it with a TCP reset
//   restart PORT SECONDS       reboot, away for SECONDS
//   count PORT                 the controller's own counts
//   trace on|off               print the frames or not
//   help, quit
class SimulatorConsole
{
public:
    static const QString kHelp;

    explicit SimulatorConsole(CardReaderSimulator &sim)
        : sim_(sim)
    {}

    // Runs one line; the answer to print (empty for a blank line).
    QString execute(const QString &line);
    bool quit_requested() const { return quit_; }

private:
    CardReaderSimulator &sim_;
    bool quit_ = false;
};

} // namespace vestra
