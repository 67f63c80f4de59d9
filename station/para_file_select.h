#pragma once

#include "station/door_list_editor.h"

#include <QDialog>

namespace vestra {

class IconGrid;

// The door list editor: parameter files of the working folder on the left,
// the station's door list on the right.
class para_file_select : public QDialog
{
    Q_OBJECT

public:
    explicit para_file_select(const QString &working_folder, QWidget *parent = nullptr);

private:
    void build_widgets();
    void show_lists();
    void on_add();
    void on_remove();
    void on_refresh();
    void on_new_file();
    void on_save();
    void tell(const std::optional<QString> &message);

    DoorListEditor editor_;
    IconGrid *parameter_list_ = nullptr;
    IconGrid *door_list_ = nullptr;
};

} // namespace vestra
