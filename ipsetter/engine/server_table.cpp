/*
 * Holds the found devices as rows of text for Qt views, with the column heads and widths in fixed
 * tables indexed by ServerColumn. Changes to the rows are wrapped in the model's own
 * notifications, so attached views follow them. add does not look for duplicates, so a caller that
 * wants one row per MAC text must ask find first.
 */
#include "ipsetter/engine/server_table.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vestra {

namespace {

// The order must follow ServerColumn. The heads also serve as the JSON keys in server_row_json, so
// rewording one changes that output too.
const char *const kHeads[kServerColumnCount] = {
    "Series Number", "Current IP Address", "Assigned", "Subnet",      "Gateway", "Dns1",
    "Dns2",          "Wireless",           "Model",    "DRM support", "BRAND"};
const int kWidths[kServerColumnCount] = {110, 115, 60, 0, 0, 0, 0, 0, 0, 0, 0};

} // namespace

QString server_column_head(int column)
{
    return QLatin1StringView(kHeads[column]);
}

int server_column_width(int column)
{
    return kWidths[column];
}

QByteArray server_row_json(const ServerRow &row)
{
    QJsonObject object;
    for (int column = 0; column < kServerColumnCount; ++column)
        object.insert(server_column_head(column), row[column]);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

int ServerTable::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ServerTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kServerColumnCount;
}

QVariant ServerTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return rows_.at(index.row())[index.column()];
}

QVariant ServerTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= kServerColumnCount)
        return {};
    return server_column_head(section);
}

std::optional<int> ServerTable::find(const QString &mac_text) const
{
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i][kColSeriesNumber] == mac_text)
            return i;
    return std::nullopt;
}

int ServerTable::add(const ServerRow &row)
{
    // Taken before the append, so it is the new row's own index: with three rows present, the
    // fourth gets 3.
    const int index = static_cast<int>(rows_.size());
    beginInsertRows({}, index, index);
    rows_.append(row);
    endInsertRows();
    return index;
}

void ServerTable::set_cell(int row, int column, const QString &text)
{
    // An unchanged text sends no signal, which spares the views a needless update.
    if (rows_[row][column] == text)
        return;
    rows_[row][column] = text;
    emit dataChanged(index(row, column), index(row, column));
}

void ServerTable::clear()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
}

} // namespace vestra
