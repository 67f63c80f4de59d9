#pragma once

#include <QString>

namespace vestra {

// One edit of a text box, judged the same way whether it was typed, pasted
// or dropped: by the text before and after it.

// The characters after holds more often than before: what the edit brought
// in, wherever the cursor or the selection was.
QString characters_added(QStringView before, QStringView after);

// A box's length limit binds what the user puts in, not a value the program
// shows: an edit may make the text longer only up to limit (0: no limit).
bool within_typing_limit(QStringView before, QStringView after, qsizetype limit);

} // namespace vestra
