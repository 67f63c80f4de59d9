#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <array>
#include <optional>

namespace vestra {

// The list's columns; only the first three are visible.
enum ServerColumn : int {
    kColSeriesNumber,
    kColCurrentIp,
    kColAssigned,
    kColSubnet,
    kColGateway,
    kColDns1,
    kColDns2,
    kColWireless,
    kColModel,
    kColDrmSupport,
    kColBrand,
    kServerColumnCount
};

inline constexpr auto kYes = "Yes";
inline constexpr auto kNo = "No";
inline constexpr auto kWaiting = "------";

QString server_column_head(int column);
int server_column_width(int column); // pixels; 0 hides the column

// One found device: the eleven column texts, column 0 (the MAC text) its key.
struct ServerRow
{
    std::array<QString, kServerColumnCount> cells;
    QString &operator[](int column) { return cells[static_cast<std::size_t>(column)]; }
    const QString &operator[](int column) const { return cells[static_cast<std::size_t>(column)]; }
};

// The row as one JSON object keyed by the column heads.
QByteArray server_row_json(const ServerRow &row);

class ServerTable : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    std::optional<int> find(const QString &mac_text) const;
    const ServerRow &row(int index) const { return rows_.at(index); }
    int add(const ServerRow &row);
    void set_cell(int row, int column, const QString &text);
    void clear();

private:
    QList<ServerRow> rows_;
};

} // namespace vestra
