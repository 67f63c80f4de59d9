#pragma once

#include <QString>

namespace vestra {

// One camera channel of a video server and the login it takes: what the live
// stream and talk both reach.
struct VideoServerChannel
{
    QString host;
    quint16 port = 80;
    int channel = 1;
    QString user;
    QString password;
};

} // namespace vestra
