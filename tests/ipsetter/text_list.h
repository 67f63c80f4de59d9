#pragma once

#include <QAnyStringView>
#include <QStringList>

#include <initializer_list>

namespace vestra::testing {

// A list of expected texts written as literals or QStrings alike.
inline QStringList text_list(std::initializer_list<QAnyStringView> items)
{
    QStringList list;
    for (const QAnyStringView item : items)
        list.append(item.toString());
    return list;
}

} // namespace vestra::testing
