/*
 * Turns the clicked table row, or none, into the texts and switches the window shows; a row whose
 * assigned column holds neither "Yes" nor "No" enables neither setting nor linking.
 */
#include "ipsetter/engine/selection.h"

namespace vestra {

SelectionView selection_view(const ServerRow *row)
{
    SelectionView view;
    if (!row)
        return view;
    const ServerRow &r = *row;
    view.ip_text = r[kColCurrentIp];
    view.selected_mac = r[kColSeriesNumber];
    view.selected_wireless = r[kColWireless] == QLatin1StringView(kYes);
    if (r[kColAssigned] == QLatin1StringView(kNo)) {
        view.set_enabled = true;
        view.selected_text = r[kColSeriesNumber];
    } else {
        view.link_enabled = r[kColAssigned] == QLatin1StringView(kYes);
        view.selected_text = QLatin1StringView(kAlreadyAssigned);
    }
    return view;
}

} // namespace vestra
