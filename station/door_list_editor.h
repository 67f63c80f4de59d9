#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vestra {

// One parameter file as the door list editor shows it.
struct DoorListItem
{
    enum class Icon { no_reader = 1, reader = 2 };

    QString key;     // full path of the parameter file
    QString caption; // its location
    Icon icon = Icon::no_reader;

    friend bool operator==(const DoorListItem &, const DoorListItem &) = default;
};

// The decisions behind the door list editor: the parameter files of the
// working folder on the left, the door list being edited on the right.
class DoorListEditor
{
public:
    static const QString kNothingToAdd;
    static const QString kDuplicate;
    static const QString kNothingToRemove;

    explicit DoorListEditor(QString working_folder);

    // Grid place (twips) of the item at 0-based position n: three columns.
    static QPoint grid_position(int n);
    // Item for a parameter file, from its first seven values.
    static DoorListItem item_for(const QString &path);

    // Reads the door list into the right list, dropping entries whose file is
    // gone, then fills the left list; without a door list both stay empty.
    void load();
    // "更       新": the left list from the folder's *.zel files.
    void refresh();
    // "加        入": the message to show, or nothing when the item was added.
    // With no selection nothing happens.
    std::optional<QString> add(std::optional<int> selected_left);
    // "移       除": likewise; the remaining items move up to close the gap.
    std::optional<QString> remove(std::optional<int> selected_right);
    // "確定": writes the right list as the door list.
    bool save(QString *error = nullptr) const;

    const std::vector<DoorListItem> &parameter_files() const { return left_; }
    const std::vector<DoorListItem> &door_list() const { return right_; }
    QString door_list_path() const;

private:
    QString folder_;
    std::vector<DoorListItem> left_;
    std::vector<DoorListItem> right_;
};

} // namespace vestra
