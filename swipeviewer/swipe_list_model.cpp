/*
 * Serves one vector of log records as a Qt table. New records replace the whole vector inside a
 * model reset, so attached views drop their old indexes and read again through data(). row_at()
 * hands out the same four texts as one SwipeRow.
 */
#include "swipeviewer/swipe_list_model.h"

namespace vestra {

void SwipeListModel::set_records(std::vector<DailyLogRecord> records)
{
    beginResetModel();
    records_ = std::move(records);
    endResetModel();
}

void SwipeListModel::clear()
{
    set_records({});
}

SwipeRow SwipeListModel::row_at(int row) const
{
    // A row of -1, as an invalid index has, gives empty texts.
    if (row < 0 || row >= rowCount())
        return {};
    const DailyLogRecord &record = records_[static_cast<std::size_t>(row)];
    return {record.time, record.event.card_no, record.event.second, record.event.third};
}

int SwipeListModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children, so a valid parent counts no rows.
    return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

int SwipeListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : column_count;
}

QVariant SwipeListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    const DailyLogRecord &record = records_[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case time:
        return record.time;
    case card:
        return record.event.card_no;
    case name:
        return record.event.second;
    case direction:
        return record.event.third;
    default:
        return {};
    }
}

} // namespace vestra
