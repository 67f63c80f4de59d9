#pragma once

#include "doorparams/chooser_request.h"

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTreeView;

namespace vestra {

// The modal chooser of door parameter files and folders. It reads its mode
// and caption from the request and writes its answer back when it closes.
class file_select : public QDialog
{
    Q_OBJECT

public:
    explicit file_select(ChooserRequest &request, QWidget *parent = nullptr);

    QString current_folder() const { return folder_; }
    void open_folder(const QString &folder);

private:
    void build_widgets();
    void apply_mode();
    void fill_drives();
    void on_drive_chosen(int index);
    void on_file_clicked(const QModelIndex &index);
    void on_add();
    void on_select();
    void on_cancel();
    void on_new_folder();
    void on_delete_folder();
    void finish(const QString &mode, const QString &path);

    ChooserRequest &request_;
    QString folder_;

    QComboBox *drive_list_ = nullptr;
    QTreeView *folder_list_ = nullptr;
    QListView *file_list_ = nullptr;
    QFileSystemModel *folders_ = nullptr;
    QFileSystemModel *files_ = nullptr;
    QLabel *file_heading_ = nullptr;
    QLabel *name_label_ = nullptr;
    QLineEdit *name_box_ = nullptr;
    QPushButton *add_button_ = nullptr;
};

} // namespace vestra
