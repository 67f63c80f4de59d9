#pragma once

#include <QString>
#include <QStringList>

namespace vestra {

// Just enough JSON for the tool's answers, written in the order the fields
// are given rather than sorted, so the output reads in the order of the usage.
QString json_string(const QString &text);
// {"key": value, ...}; values are JSON already.
QString json_object(const QList<std::pair<const char *, QString>> &fields);
QString json_array(const QStringList &values);

} // namespace vestra
