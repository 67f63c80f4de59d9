/*
 * Keeps two lists of door parameter files: the left one is filled from the *.zel files in the
 * working folder, the right one from the saved door list. Items are copied from left to right by
 * add and dropped from the right by remove; nothing reaches the disk until save writes the right
 * list's paths.
 */
#include "station/door_list_editor.h"

#include "common/paths.h"
#include "doorparams/door_list.h"
#include "doorparams/para_file.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace vestra {
namespace {

// The editor reads no further than the reader station.
constexpr int kValuesRead = static_cast<int>(DoorSlot::reader_station) + 1;

} // namespace

const QString DoorListEditor::kNothingToAdd = QStringLiteral("請新增檔案!");
const QString DoorListEditor::kDuplicate = QStringLiteral("檔案重複");
const QString DoorListEditor::kNothingToRemove = QStringLiteral("檔案已移除");

DoorListEditor::DoorListEditor(QString working_folder)
    : folder_(std::move(working_folder))
{}

QPoint DoorListEditor::grid_position(int n)
{
    // Columns run across first, then rows: n = 4 gives column 1, row 1, so the point (1300, 1100).
    return {(n % 3) * 1000 + 300, (n / 3) * 1000 + 100};
}

DoorListItem DoorListEditor::item_for(const QString &path)
{
    // A short or unreadable file is still listed with what it holds, so the
    // user sees it and can fix it in the parameter editor.
    DoorParameters params;
    para_read(path, params, kValuesRead);
    // Station number 0 means the door has no reader, which selects the other icon.
    const bool has_reader = params.value(DoorSlot::reader_station).to_number() != 0;
    return {path, params.location(),
            has_reader ? DoorListItem::Icon::reader : DoorListItem::Icon::no_reader};
}

QString DoorListEditor::door_list_path() const
{
    return join_path(folder_, QString::fromUtf16(kDoorListFileName));
}

void DoorListEditor::load()
{
    // Cleared before reading, so a list that can't be read leaves no old entries behind.
    right_.clear();
    const std::optional<QStringList> paths = read_door_list(door_list_path());
    if (!paths)
        return;
    for (const QString &path : *paths) {
        // An entry dropped here is also missing from the file after the next save.
        if (QFileInfo::exists(from_native(path)))
            right_.push_back(item_for(path));
    }
    refresh();
}

void DoorListEditor::refresh()
{
    // Only the left list is rebuilt; items on the right keep the caption and icon they had when
    // they were added.
    left_.clear();
    const QDir dir(from_native(folder_));
    for (const QString &name : dir.entryList({QStringLiteral("*.zel")}, QDir::Files))
        left_.push_back(item_for(join_path(folder_, name)));
}

std::optional<QString> DoorListEditor::add(std::optional<int> selected_left)
{
    if (left_.empty())
        return kNothingToAdd;
    // An index outside the list counts as no selection.
    if (!selected_left || *selected_left < 0 || *selected_left >= static_cast<int>(left_.size()))
        return std::nullopt;
    const DoorListItem &item = left_[static_cast<std::size_t>(*selected_left)];
    // Paths are compared as exact text, so the key alone decides what is a duplicate.
    if (std::any_of(right_.begin(), right_.end(),
                    [&](const DoorListItem &listed) { return listed.key == item.key; }))
        return kDuplicate;
    right_.push_back(item);
    return std::nullopt;
}

std::optional<QString> DoorListEditor::remove(std::optional<int> selected_right)
{
    if (right_.empty())
        return kNothingToRemove;
    // Later items shift down by one, so an index the caller kept from before may now point to
    // another item.
    if (selected_right && *selected_right >= 0 && *selected_right < static_cast<int>(right_.size()))
        right_.erase(right_.begin() + *selected_right);
    return std::nullopt;
}

bool DoorListEditor::save(QString *error) const
{
    // The order of the right list is the order written.
    QStringList paths;
    for (const DoorListItem &item : right_)
        paths.append(item.key);
    return write_door_list(door_list_path(), paths, error);
}

} // namespace vestra
