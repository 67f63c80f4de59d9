#pragma once

#include <cstdint>

namespace vestra {

class ControllerLink;

// The door's card-reader controller as the door logic commands it: the
// send operations for the door's own station and the link's state.
class DoorController
{
public:
    virtual ~DoorController() = default;

    // The link caption reads "On-Line".
    virtual bool online() const = 0;
    // The reader's station number, 1 to 255.
    virtual int station() const = 0;

    virtual bool Key_Beep() = 0; // false when the send failed
    virtual void Error_Beep() = 0;
    virtual void Relay_On() = 0;
    virtual void Alarm_On(std::uint8_t data0) = 0;

    // A repeated card keeps the 1-second tick away until released.
    virtual void hold_busy() = 0;
    virtual void release_busy() = 0;
};

// The controller behind a door's ControllerLink.
class LinkController : public DoorController
{
public:
    explicit LinkController(ControllerLink &link)
        : link_(link)
    {}

    bool online() const override;
    int station() const override;
    bool Key_Beep() override;
    void Error_Beep() override;
    void Relay_On() override;
    void Alarm_On(std::uint8_t data0) override;
    void hold_busy() override;
    void release_busy() override;

private:
    ControllerLink &link_;
};

} // namespace vestra
