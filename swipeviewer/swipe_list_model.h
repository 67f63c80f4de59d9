#pragma once

#include "eventlog/daily_log_reader.h"
#include "swipeviewer/photo_show.h"

#include <QAbstractTableModel>

#include <vector>

namespace vestra {

// The listed swipes: one row per swipe, the columns time, card number, name
// and direction, each shown by its own list.
class SwipeListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { time, card, name, direction, column_count };

    using QAbstractTableModel::QAbstractTableModel;

    void set_records(std::vector<DailyLogRecord> records);
    void clear();
    SwipeRow row_at(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    std::vector<DailyLogRecord> records_;
};

} // namespace vestra
