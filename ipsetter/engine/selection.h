#pragma once

#include "ipsetter/engine/server_table.h"

namespace vestra {

// What the window shows for the row the operator clicked (or none).
struct SelectionView
{
    QString ip_text = QStringLiteral("0.0.0.0");
    QString selected_text = QStringLiteral("None");
    QString selected_mac;
    bool selected_wireless = false;
    bool set_enabled = false;  // "Set IP Address", the address field, the boot option
    bool link_enabled = false; // "Link to selected device"
};

inline constexpr auto kAlreadyAssigned = "This server has already been assigned IP";

SelectionView selection_view(const ServerRow *row);

} // namespace vestra
