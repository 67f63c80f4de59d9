#pragma once

#include "evidence/log_excerpt.h"

#include <QHash>
#include <QString>

namespace vestra {

// Who swiped, as far as the station knows: an accepted card's line names its
// holder; for any other line the station's card file may know the card.
class SwipeHolders
{
public:
    // The holders of the card file at path (the station's Card_Data.txt);
    // a missing or unreadable file knows nobody.
    static SwipeHolders from_card_file(const QString &path);
    explicit SwipeHolders(QHash<QString, QString> holder_by_card = {})
        : holder_by_card_(std::move(holder_by_card))
    {}

    // The holder's name; empty when nobody is known.
    QString holder(const LogEvent &event) const;

private:
    QHash<QString, QString> holder_by_card_;
};

} // namespace vestra
